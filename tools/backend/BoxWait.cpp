#include "BoxWait.h"

#include <time.h>

#include <cstdio>
#include <set>
#include <string>

#include "AddressCache.h"
#include "discovery/FindBox.h"

namespace backend {

namespace {

// The status line and the spooler's log: a move or a refused box is said
// where the user looks and kept where the administrator looks, at the
// spooler's usual log level (which leaves out INFO lines). Logged once a
// job: a job that waits all night beside a box it refuses does not fill
// the log with it.
void SayAndLog(const QString& text, std::set<QString>& logged) {
  std::fprintf(stderr, "INFO: %s\n", qPrintable(text));
  if (logged.insert(text).second) std::fprintf(stderr, "WARNING: %s\n", qPrintable(text));
}

void Pause(std::chrono::milliseconds time) {
  if (time.count() <= 0) return;
  timespec left{time_t(time.count() / 1000), long(time.count() % 1000) * 1000000L};
  while (::nanosleep(&left, &left) != 0) {
  }
}

// What a job searches for, and where its queue's hint is kept.
struct SearchFor {
  const links::DeviceUri& uri;
  const std::string& queue;
  const std::string& cachePath;
  const BoxWaitTimes& times;
};

// One search: the URI's host first, where the box was last found for this
// queue's URI beside it, and the announcing boxes.
std::optional<BoxAt> SearchOnce(const SearchFor& job, std::string* error, std::string* passedOver,
                                std::set<QString>& logged) {
  const links::DeviceUri& uri = job.uri;
  const std::string& cachePath = job.cachePath;
  const std::optional<CacheEntry> entry = CachedEntry(cachePath, job.queue, uri.serial, uri.host);
  const std::string recorded = !uri.hardwareAddress.empty() ? uri.hardwareAddress
                               : entry                      ? entry->hardwareAddress
                                                            : std::string();
  discovery::BoxSearch search;
  search.serial = QString::fromStdString(uri.serial);
  search.askFirst = QString::fromStdString(uri.host);
  search.listen = job.times.listen;
  search.hardwareAddress = QString::fromStdString(recorded);
  search.hardwareAddressNeeded = true;
  if (entry && entry->address != uri.host) search.askAlso << QString::fromStdString(entry->address);
  const discovery::BoxFound found = discovery::FindBox(search);
  for (const QString& passed : found.passedOver) {
    const QString address = passed.section(QLatin1Char(' '), 0, 0), mac = passed.section(QLatin1Char(' '), 1);
    if (passedOver && passedOver->empty()) *passedOver = address.toStdString();
    if (recorded.empty())
      SayAndLog(QString::asprintf(
                    "Not printing to %s: it reports the serial %s, but no hardware address is recorded for "
                    "this queue to check it against (its box has not answered at %s yet)",
                    qPrintable(address), uri.serial.c_str(), uri.host.empty() ? "its address" : uri.host.c_str()),
                logged);
    else
      SayAndLog(QString::asprintf("Not printing to %s: it reports the serial %s but the hardware address %s, not %s as "
                                  "recorded for this queue",
                                  qPrintable(address), uri.serial.c_str(), qPrintable(mac), recorded.c_str()),
                logged);
  }
  if (found.outcome != discovery::BoxFound::Outcome::Found) {
    if (error) *error = found.error.toStdString();
    return std::nullopt;
  }
  const std::string address = found.address.toStdString();
  const std::string mac = links::NormalHardwareAddress(found.hardwareAddress.toStdString());
  std::optional<CacheEntry> remember;
  if (address == uri.host) {
    // The queue's own host: what it reports is what the queue trusts from now on.
    if (uri.hardwareAddress.empty() && !mac.empty() && (!entry || entry->hardwareAddress != mac))
      remember = CacheEntry{job.queue, uri.serial, uri.host, address, mac};
    else if (entry && entry->address != address)
      remember = CacheEntry{job.queue, uri.serial, uri.host, address, entry->hardwareAddress};
    if (!uri.hardwareAddress.empty() && mac != uri.hardwareAddress)
      std::fprintf(stderr, "DEBUG: The print server at %s reports the hardware address %s; the queue recorded %s\n",
                   address.c_str(), mac.c_str(), uri.hardwareAddress.c_str());
  } else {
    SayAndLog(QString::asprintf("The print server %s is now at %s (the queue names %s)", uri.serial.c_str(),
                                address.c_str(), uri.host.empty() ? "no address" : uri.host.c_str()),
              logged);
    if (!entry || entry->address != address)
      remember = CacheEntry{job.queue, uri.serial, uri.host, address, entry ? entry->hardwareAddress : std::string()};
  }
  if (remember && !Remember(cachePath, *remember))
    std::fprintf(stderr, "DEBUG: Could not remember the address in %s\n", cachePath.c_str());
  return BoxAt{address, found.systemInfo.toStdString()};
}

}  // namespace

std::optional<BoxAt> WaitForBox(const links::DeviceUri& uri, const std::string& queue, const std::string& cachePath,
                                const BoxWaitTimes& times) {
  std::fprintf(stderr, "STATE: +connecting-to-device\nINFO: Looking for the print server %s\n", uri.serial.c_str());
  // What was found or learned for the queue's earlier URI is not kept past
  // its change.
  if (!ForgetOtherUris(cachePath, queue, uri.serial, uri.host))
    std::fprintf(stderr, "DEBUG: Could not drop the queue's old address from %s\n", cachePath.c_str());
  const SearchFor job{uri, queue, cachePath, times};
  QString waitingFor;        // why the job waits, as last said
  std::set<QString> logged;  // what this job has written to the spooler's log
  for (int attempt = 1;; ++attempt) {
    const auto started = std::chrono::steady_clock::now();
    std::string error, passedOver;
    const std::optional<BoxAt> found = SearchOnce(job, &error, &passedOver, logged);
    if (found) {
      std::fprintf(stderr, "STATE: -connecting-to-device,offline-report\n");
      return found;
    }
    if (!error.empty()) std::fprintf(stderr, "DEBUG: %s\n", error.c_str());
    // The status says why the job waits, and says it again when that
    // changes: a box that is away, or only boxes that are not the queue's.
    const QString why =
        passedOver.empty()
            ? QString::asprintf(
                  "Waiting for the print server %s: it does not answer on the network (switched off, or not "
                  "connected?)",
                  uri.serial.c_str())
            : QString::asprintf(
                  "Waiting for the print server %s: it is not at %s, and the box at %s that reports its serial "
                  "is not the one recorded for this queue",
                  uri.serial.c_str(), uri.host.empty() ? "its address" : uri.host.c_str(), passedOver.c_str());
    if (why != waitingFor) std::fprintf(stderr, "STATE: +offline-report\nINFO: %s\n", qPrintable(why));
    waitingFor = why;
    std::fprintf(stderr, "DEBUG: Search %d for the print server %s found nothing\n", attempt, uri.serial.c_str());
    std::fflush(stderr);
    if (times.once) return std::nullopt;
    Pause(times.pause -
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started));
  }
}

}  // namespace backend
