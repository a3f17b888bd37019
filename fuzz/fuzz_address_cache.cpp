// The backend's cache of where each box was last found: a file in the
// spooler's cache folder that anything with write access there may have
// damaged. Whatever it holds, reading it is safe, and remembering a box
// keeps the first usable line of another box and makes the new one findable.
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
  // The first line's serial and URI host, the entry most likely to be found.
  const std::string line = bytes.substr(0, bytes.find('\n'));
  const std::string first = line.substr(0, line.find(' '));
  const size_t hostAt = line.find(' ');
  std::string host = hostAt == std::string::npos ? std::string() : line.substr(hostAt + 1);
  host = host.substr(0, host.find(' '));
  if (host == "-") host.clear();
  const auto address = [&](const std::string &serial, const std::string &uriHost) {
    const std::optional<backend::CacheEntry> e = backend::CachedEntry(path, serial, uriHost);
    return e ? std::optional<std::string>(e->address) : std::nullopt;
  };
  const std::optional<std::string> before = address(first, host);

  const std::string serial = "FUZZ0001";
  fuzz::Check(backend::Remember(path, {serial, "h", "127.0.0.9", ""}));
  fuzz::Check(address(serial, "h") == std::optional<std::string>("127.0.0.9"));
  if (before && first != serial) fuzz::Check(address(first, host) == before);
  return 0;
}
