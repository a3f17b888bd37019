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
  // The first line's serial, the one most likely to be found.
  const std::string first = bytes.substr(0, bytes.find_first_of(" \n"));
  const std::optional<std::string> before = backend::CachedAddress(path, first);

  const std::string serial = "FUZZ0001";
  fuzz::Check(backend::RememberAddress(path, serial, "127.0.0.9"));
  fuzz::Check(backend::CachedAddress(path, serial) == std::optional<std::string>("127.0.0.9"));
  if (before && first != serial) fuzz::Check(backend::CachedAddress(path, first) == before);
  return 0;
}
