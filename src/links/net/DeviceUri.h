#pragma once
// The device URI of a queue that follows its box:
//   ruze3://SERIAL/PORT?host=ADDRESS[&mac=HARDWARE-ADDRESS]
// SERIAL is the box's serial number (get_system_info: mqtt.dvsno), PORT the
// printer's raw TCP port on the box, ADDRESS where the box was when the
// queue was made, HARDWARE-ADDRESS what its first Ethernet port reported
// then (eth0.mac): a box at another address must report both before a job
// goes there.
#include <cstdint>
#include <optional>
#include <string>

namespace links {

struct DeviceUri {
  std::string serial;
  uint16_t port = 0;
  std::string host;             // may be empty: the box is looked for at once
  std::string hardwareAddress;  // six hex pairs joined by ':', upper case; may be empty
};

// nullopt for anything else than the form above: another scheme, a serial
// of other characters than letters, digits, '-' and '_', a port outside
// 1..65535, a host of other characters than a name's or an IPv4 address's
// (the box is reached over IPv4 only), a hardware address that is not six
// hex pairs (':' or '-' between them), another query field, or one twice.
std::optional<DeviceUri> ParseDeviceUri(const std::string& uri);
std::string FormatDeviceUri(const DeviceUri& uri);

// "00:1A:2B:3C:4D:5E" from "00-1a-2b-3c-4d-5e" and the like; empty when the
// text is not a hardware address.
std::string NormalHardwareAddress(const std::string& text);

}  // namespace links
