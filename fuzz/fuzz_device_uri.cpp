// The spooler's backend's device URI, as an administrator or a program may
// write it into a queue: what is accepted must write back to itself.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "links/net/DeviceUri.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::optional<links::DeviceUri> uri = links::ParseDeviceUri(text);
  if (!uri) return 0;
  if (uri->serial.empty() || uri->port == 0) std::abort();
  const std::optional<links::DeviceUri> again = links::ParseDeviceUri(links::FormatDeviceUri(*uri));
  if (!again || again->serial != uri->serial || again->port != uri->port || again->host != uri->host) std::abort();
  return 0;
}
