#pragma once
// The device URI of a queue that follows its box: ruze3://SERIAL/PORT?host=ADDRESS.
// SERIAL is the box's serial number (get_system_info: mqtt.dvsno), PORT the
// printer's raw TCP port on the box, ADDRESS where the box was last seen.
#include <cstdint>
#include <optional>
#include <string>

namespace links {

struct DeviceUri {
  std::string serial;
  uint16_t port = 0;
  std::string host;  // may be empty: the box is looked for at once
};

// nullopt for anything else than the form above: another scheme, a serial
// of other characters than letters, digits, '-' and '_', a port outside
// 1..65535, a host of other characters than a name's or an address's.
std::optional<DeviceUri> ParseDeviceUri(const std::string& uri);
std::string FormatDeviceUri(const DeviceUri& uri);

}  // namespace links
