#include "AddressCache.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
constexpr const char* kNone = "-";
constexpr const char* kFirstLine = "ruze3-addresses 2";
constexpr size_t kMostQueueName = 127;

// A host and a serial that a device URI may hold.
bool UriHolds(const std::string& serial, const std::string& host) {
  const std::optional<links::DeviceUri> uri = links::ParseDeviceUri(links::FormatDeviceUri({serial, 1, host, {}}));
  return uri && uri->serial == serial && uri->host == host;
}

// A queue name that is one field of a line: the spooler's names have no
// blanks or control characters.
bool QueueFits(const std::string& queue) {
  if (queue == kNone || queue.size() > kMostQueueName) return false;
  return std::all_of(queue.begin(), queue.end(),
                     [](char c) { return static_cast<unsigned char>(c) > 0x20 && c != 0x7f; });
}

// Fields that a device URI or a queue name may hold: nothing else is read
// back from the file or written to it.
bool Usable(const CacheEntry& e) {
  if (!QueueFits(e.queue) && !e.queue.empty()) return false;
  if (e.serial.empty() || e.address.empty() || e.uriHost == kNone) return false;
  if (!e.hardwareAddress.empty() && links::NormalHardwareAddress(e.hardwareAddress) != e.hardwareAddress) return false;
  return UriHolds(e.serial, e.address) && UriHolds(e.serial, e.uriHost);
}

std::string Line(const CacheEntry& e) {
  std::string line = (e.queue.empty() ? kNone : e.queue) + " " + e.serial + " " +
                     (e.uriHost.empty() ? kNone : e.uriHost) + " " + e.address;
  if (!e.hardwareAddress.empty()) line += " " + e.hardwareAddress;
  return line + "\n";
}

std::vector<CacheEntry> ReadEntries(const std::string& path) {
  std::vector<CacheEntry> out;
  std::ifstream in(path, std::ios::binary);
  if (!in) return out;
  std::string text(size_t(kMostBytes), '\0');
  in.read(text.data(), kMostBytes);
  text.resize(size_t(in.gcount()));
  std::istringstream lines(text);
  std::string first;
  // A file of an earlier form: its lines named no queue.
  if (!std::getline(lines, first) || first != kFirstLine) return out;
  for (std::string line; std::getline(lines, line) && out.size() < kMostBoxes;) {
    std::vector<std::string> fields;
    for (size_t start = 0; start <= line.size();) {
      const size_t blank = line.find(' ', start);
      fields.push_back(line.substr(start, blank == std::string::npos ? std::string::npos : blank - start));
      if (blank == std::string::npos) break;
      start = blank + 1;
    }
    if (fields.size() != 4 && fields.size() != 5) continue;
    CacheEntry e{fields[0] == kNone ? std::string() : fields[0], fields[1],
                 fields[2] == kNone ? std::string() : fields[2], fields[3],
                 fields.size() == 5 ? fields[4] : std::string()};
    if (Usable(e)) out.push_back(std::move(e));
  }
  return out;
}

// The lock beside the file, held while the object lives.
class CacheLock {
 public:
  explicit CacheLock(const std::string& path)
      : fd_(::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        ::close(fd_);
        fd_ = -1;
        return;
      }
    }
  }
  ~CacheLock() {
    if (fd_ >= 0) ::close(fd_);  // closing lets go of the lock
  }
  CacheLock(const CacheLock&) = delete;
  CacheLock& operator=(const CacheLock&) = delete;
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_;
};

}  // namespace

std::string AddressCachePath() {
  const char* dir = std::getenv("CUPS_CACHEDIR");
  if (!dir || !*dir) return {};
  return std::string(dir) + "/ruze3-addresses";
}

std::optional<CacheEntry> CachedEntry(const std::string& path, const std::string& queue, const std::string& serial,
                                      const std::string& uriHost) {
  if (path.empty()) return std::nullopt;
  for (const CacheEntry& e : ReadEntries(path))
    if (e.queue == queue) {
      if (e.serial == serial && e.uriHost == uriHost) return e;
      return std::nullopt;
    }
  return std::nullopt;
}

namespace {

// The file made anew from its lines under the lock, by a write under
// another name and a rename.
bool WriteWhole(const std::string& path, const std::string& text) {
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

}  // namespace

bool Remember(const std::string& path, const CacheEntry& entry) {
  if (path.empty() || !Usable(entry)) return false;
  const CacheLock lock(path);
  if (!lock.Held()) return false;
  std::string text = std::string(kFirstLine) + "\n" + Line(entry);
  size_t kept = 1;
  for (const CacheEntry& e : ReadEntries(path)) {
    if (e.queue == entry.queue || kept == kMostBoxes) continue;
    text += Line(e);
    ++kept;
  }
  return WriteWhole(path, text);
}

bool ForgetOtherUris(const std::string& path, const std::string& queue, const std::string& serial,
                     const std::string& uriHost) {
  if (path.empty()) return true;
  const auto stale = [&](const CacheEntry& e) {
    return e.queue == queue && (e.serial != serial || e.uriHost != uriHost);
  };
  // Most jobs find nothing to drop: they neither lock nor write.
  const std::vector<CacheEntry> entries = ReadEntries(path);
  if (std::none_of(entries.begin(), entries.end(), stale)) return true;
  const CacheLock lock(path);
  if (!lock.Held()) return false;
  std::string text = std::string(kFirstLine) + "\n";
  for (const CacheEntry& e : ReadEntries(path))
    if (!stale(e)) text += Line(e);
  return WriteWhole(path, text);
}

}  // namespace backend
