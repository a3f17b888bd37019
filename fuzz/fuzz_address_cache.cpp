// The backend's cache of where each box was last found: a file in the
// spooler's cache folder that anything with write access there may have
// damaged. Whatever it holds, reading it is safe; remembering a queue's box
// keeps the first usable entry of another queue and makes the new one
// findable; dropping it for a changed URI leaves the other.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "AddressCache.h"
#include "FuzzInput.h"

namespace {

// A folder of this process's own, removed when it ends.
struct CacheFolder {
  CacheFolder() {
    if (!::mkdtemp(dir.data())) std::abort();
    path = dir + "/ruze3-addresses";
  }
  ~CacheFolder() {
    ::unlink(path.c_str());
    ::unlink((path + ".lock").c_str());
    ::rmdir(dir.c_str());
  }
  std::string dir = "/tmp/fuzz-address-cache-XXXXXX";
  std::string path;
};

const std::string &CachePath() {
  static const CacheFolder folder;
  return folder.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string &path = CachePath();
  const std::string bytes(reinterpret_cast<const char *>(data), size);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
  }
  // The first entry's queue, serial and URI host (on the line after the
  // file's first), the one most likely to be found.
  const size_t firstEnd = bytes.find('\n');
  const std::string line = firstEnd == std::string::npos
                               ? std::string()
                               : bytes.substr(firstEnd + 1, bytes.find('\n', firstEnd + 1) - firstEnd - 1);
  std::string fields[3];
  for (size_t i = 0, at = 0; i < 3 && at <= line.size(); ++i) {
    const size_t blank = line.find(' ', at);
    fields[i] = line.substr(at, blank == std::string::npos ? std::string::npos : blank - at);
    if (fields[i] == "-") fields[i].clear();
    if (blank == std::string::npos) break;
    at = blank + 1;
  }
  const std::string &queue = fields[0], &serial = fields[1], &host = fields[2];
  const auto address = [&](const std::string &q, const std::string &s, const std::string &uriHost) {
    const std::optional<backend::CacheEntry> e = backend::CachedEntry(path, q, s, uriHost);
    return e ? std::optional<std::string>(e->address) : std::nullopt;
  };
  const std::optional<std::string> before = address(queue, serial, host);

  // Another queue's entry is written and found; the one read before stays.
  const std::string ours = "FUZZQ";
  fuzz::Check(backend::Remember(path, {ours, "FUZZ0001", "h", "127.0.0.9", ""}));
  fuzz::Check(address(ours, "FUZZ0001", "h") == std::optional<std::string>("127.0.0.9"));
  if (before && queue != ours) fuzz::Check(address(queue, serial, host) == before);
  // Pointed elsewhere, our queue's entry goes and the other stays.
  fuzz::Check(backend::ForgetOtherUris(path, ours, "FUZZ0001", "other"));
  fuzz::Check(!address(ours, "FUZZ0001", "h"));
  if (before && queue != ours) fuzz::Check(address(queue, serial, host) == before);
  return 0;
}
