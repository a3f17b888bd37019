#include "links/net/DeviceUri.h"

#include <algorithm>
#include <cctype>

namespace links {

namespace {

constexpr std::string_view kScheme = "ruze3://";

bool SerialChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; }
// A host name, an IPv4 address or a bracket-less IPv6 address.
bool HostChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == ':'; }

}  // namespace

std::optional<DeviceUri> ParseDeviceUri(const std::string& uri) {
  if (uri.size() > 1024 || uri.compare(0, kScheme.size(), kScheme) != 0) return std::nullopt;
  const std::string rest = uri.substr(kScheme.size());
  const size_t slash = rest.find('/');
  if (slash == std::string::npos || slash == 0 || slash > 64) return std::nullopt;
  DeviceUri out;
  out.serial = rest.substr(0, slash);
  if (!std::all_of(out.serial.begin(), out.serial.end(), SerialChar)) return std::nullopt;
  const size_t query = rest.find('?', slash);
  const std::string port = rest.substr(slash + 1, query == std::string::npos ? std::string::npos : query - slash - 1);
  if (port.empty() || port.size() > 5 ||
      !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  const unsigned long n = std::stoul(port);
  if (n < 1 || n > 65535) return std::nullopt;
  out.port = uint16_t(n);
  if (query != std::string::npos) {
    const std::string q = rest.substr(query + 1);
    if (q.compare(0, 5, "host=") != 0) return std::nullopt;
    out.host = q.substr(5);
    if (out.host.size() > 253 || !std::all_of(out.host.begin(), out.host.end(), HostChar)) return std::nullopt;
  }
  return out;
}

std::string FormatDeviceUri(const DeviceUri& uri) {
  std::string out = std::string(kScheme) + uri.serial + "/" + std::to_string(uri.port);
  if (!uri.host.empty()) out += "?host=" + uri.host;
  return out;
}

}  // namespace links
