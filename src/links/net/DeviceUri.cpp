/*
 * Parses and formats ruze3 device URIs and normalizes hardware addresses. ParseDeviceUri checks
 * the scheme, takes the serial up to the first '/', reads the port digits, and passes whatever
 * follows '?' to ReadQuery. ReadQuery then passes a mac field through NormalHardwareAddress.
 * FormatDeviceUri writes the same form back and leaves out an empty host or mac.
 */
#include "links/net/DeviceUri.h"

#include <algorithm>
#include <cctype>

namespace links {

namespace {

constexpr std::string_view kScheme = "ruze3://";

bool SerialChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; }
// A host name or an IPv4 address.
bool HostChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.'; }

// The query's fields, host and mac, each once; false for anything else.
bool ReadQuery(const std::string& query, DeviceUri& out) {
  bool host = false, mac = false;
  // Splits on '&'. A field that is empty, repeated or unknown fails, so "?" alone or
  // "host=a&&mac=…" is rejected.
  for (size_t start = 0;;) {
    const size_t amp = query.find('&', start);
    const std::string field = query.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
    if (field.compare(0, 5, "host=") == 0 && !host) {
      host = true;
      out.host = field.substr(5);
      if (out.host.size() > 253 || !std::all_of(out.host.begin(), out.host.end(), HostChar)) return false;
    } else if (field.compare(0, 4, "mac=") == 0 && !mac) {
      mac = true;
      out.hardwareAddress = NormalHardwareAddress(field.substr(4));
      if (out.hardwareAddress.empty()) return false;
    } else {
      return false;
    }
    if (amp == std::string::npos) return true;
    start = amp + 1;
  }
}

}  // namespace

std::string NormalHardwareAddress(const std::string& text) {
  // 17 characters are six hex pairs and five separators. Positions where i % 3 == 2 (2, 5, 8…)
  // must be ':' or '-'. For example, "00-1a-2b-3c-4d-5e" becomes "00:1A:2B:3C:4D:5E".
  if (text.size() != 17) return {};
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i % 3 == 2) {
      if (c != ':' && c != '-') return {};
      out += ':';
    } else {
      if (!std::isxdigit(static_cast<unsigned char>(c))) return {};
      out += char(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  return out;
}

std::optional<DeviceUri> ParseDeviceUri(const std::string& uri) {
  if (uri.size() > 1024 || uri.compare(0, kScheme.size(), kScheme) != 0) return std::nullopt;
  const std::string rest = uri.substr(kScheme.size());
  const size_t slash = rest.find('/');
  // A slash at 0 means an empty serial. The serial may have at most 64 characters.
  if (slash == std::string::npos || slash == 0 || slash > 64) return std::nullopt;
  DeviceUri out;
  out.serial = rest.substr(0, slash);
  if (!std::all_of(out.serial.begin(), out.serial.end(), SerialChar)) return std::nullopt;
  const size_t query = rest.find('?', slash);
  const std::string port = rest.substr(slash + 1, query == std::string::npos ? std::string::npos : query - slash - 1);
  // Five digits at most keeps std::stoul within range. A value such as 99999, or 0, is still
  // refused by the range check that follows.
  if (port.empty() || port.size() > 5 ||
      !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  const unsigned long n = std::stoul(port);
  if (n < 1 || n > 65535) return std::nullopt;
  out.port = uint16_t(n);
  if (query != std::string::npos && !ReadQuery(rest.substr(query + 1), out)) return std::nullopt;
  return out;
}

std::string FormatDeviceUri(const DeviceUri& uri) {
  std::string out = std::string(kScheme) + uri.serial + "/" + std::to_string(uri.port);
  // After the host, sep becomes '&', so mac follows with '&' when there is a host and with '?'
  // when there is not.
  char sep = '?';
  if (!uri.host.empty()) {
    out += sep + ("host=" + uri.host);
    sep = '&';
  }
  if (!uri.hardwareAddress.empty()) out += sep + ("mac=" + uri.hardwareAddress);
  return out;
}

}  // namespace links
