#include "AddressCache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "links/net/DeviceUri.h"

namespace backend {

namespace {

constexpr size_t kMostBoxes = 64;
constexpr std::streamsize kMostBytes = 16 * 1024;

// A serial and an address that a device URI may hold: nothing else is read
// back from the file or written to it.
bool Usable(const std::string& serial, const std::string& address) {
  if (serial.empty() || address.empty()) return false;
  const std::optional<links::DeviceUri> uri = links::ParseDeviceUri(links::FormatDeviceUri({serial, 1, address}));
  return uri && uri->serial == serial && uri->host == address;
}

std::vector<std::pair<std::string, std::string>> ReadEntries(const std::string& path) {
  std::vector<std::pair<std::string, std::string>> out;
  std::ifstream in(path, std::ios::binary);
  if (!in) return out;
  std::string text(size_t(kMostBytes), '\0');
  in.read(text.data(), kMostBytes);
  text.resize(size_t(in.gcount()));
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line) && out.size() < kMostBoxes;) {
    const size_t blank = line.find(' ');
    if (blank == std::string::npos) continue;
    std::string serial = line.substr(0, blank), address = line.substr(blank + 1);
    if (Usable(serial, address)) out.emplace_back(std::move(serial), std::move(address));
  }
  return out;
}

}  // namespace

std::string AddressCachePath() {
  const char* dir = std::getenv("CUPS_CACHEDIR");
  if (!dir || !*dir) return {};
  return std::string(dir) + "/ruze3-addresses";
}

std::optional<std::string> CachedAddress(const std::string& path, const std::string& serial) {
  if (path.empty()) return std::nullopt;
  for (const auto& [s, address] : ReadEntries(path))
    if (s == serial) return address;
  return std::nullopt;
}

bool RememberAddress(const std::string& path, const std::string& serial, const std::string& address) {
  if (path.empty() || !Usable(serial, address)) return false;
  std::string text = serial + " " + address + "\n";
  size_t kept = 1;
  for (const auto& [s, a] : ReadEntries(path)) {
    if (s == serial || kept == kMostBoxes) continue;
    text += s + " " + a + "\n";
    ++kept;
  }
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, 0644) == 0;
  for (size_t done = 0; ok && done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n > 0)
      done += size_t(n);
    else
      ok = n < 0 && errno == EINTR;
  }
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = std::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

}  // namespace backend
