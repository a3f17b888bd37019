#include "BoxWait.h"

#include <time.h>

#include <cstdio>
#include <optional>

#include "AddressCache.h"
#include "discovery/FindBox.h"
#include "links/net/BoxSerial.h"

namespace backend {

namespace {

void Pause(std::chrono::milliseconds time) {
  if (time.count() <= 0) return;
  timespec left{time_t(time.count() / 1000), long(time.count() % 1000) * 1000000L};
  while (::nanosleep(&left, &left) != 0) {
  }
}

// One search: where the cache says, then the URI's address and the
// announcements (the tool's one way of finding a box by serial).
std::optional<std::string> SearchOnce(const std::string& serial, const std::string& uriHost,
                                      const std::optional<std::string>& cached, const BoxWaitTimes& times,
                                      std::string* error) {
  const QString wanted = QString::fromStdString(serial);
  if (cached && *cached != uriHost) {
    const links::SerialProbe there = links::AskBoxSerial(QString::fromStdString(*cached));
    if (there.outcome == links::SerialProbe::Outcome::Serial && there.serial == wanted) return cached;
  }
  const discovery::BoxFound found =
      discovery::FindBox({.serial = wanted, .askFirst = QString::fromStdString(uriHost), .listen = times.listen});
  if (found.outcome == discovery::BoxFound::Outcome::Found) return found.address.toStdString();
  if (error) *error = found.error.toStdString();
  return std::nullopt;
}

}  // namespace

std::string WaitForBox(const std::string& serial, const std::string& uriHost, const std::string& cachePath,
                       const BoxWaitTimes& times) {
  std::fprintf(stderr, "STATE: +connecting-to-device\nINFO: Looking for the print server %s\n", serial.c_str());
  for (int attempt = 1;; ++attempt) {
    const auto started = std::chrono::steady_clock::now();
    const std::optional<std::string> cached = CachedAddress(cachePath, serial);
    std::string error;
    const std::optional<std::string> found = SearchOnce(serial, uriHost, cached, times, &error);
    if (found) {
      if (found != cached && (cached || *found != uriHost) && !RememberAddress(cachePath, serial, *found))
        std::fprintf(stderr, "DEBUG: Could not remember the address in %s\n", cachePath.c_str());
      std::fprintf(stderr, "STATE: -connecting-to-device\n");
      if (*found != uriHost)
        std::fprintf(stderr, "INFO: The print server %s is now at %s\n", serial.c_str(), found->c_str());
      return *found;
    }
    if (!error.empty()) std::fprintf(stderr, "DEBUG: %s\n", error.c_str());
    if (attempt == 1)
      std::fprintf(stderr,
                   "INFO: Waiting for the print server %s: it does not answer on the network (switched off, or "
                   "not connected?)\n",
                   serial.c_str());
    std::fprintf(stderr, "DEBUG: Search %d for the print server %s found nothing\n", attempt, serial.c_str());
    std::fflush(stderr);
    Pause(times.pause -
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started));
  }
}

}  // namespace backend
