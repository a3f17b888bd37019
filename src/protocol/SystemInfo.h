#pragma once
// Where each fact of a get_system_info reply is, read once for every reader:
// the settings pages, the advanced window, the fleet, the wizard, the
// serial probe and the spooler's backend. Each field is the document's node
// (nothing when the box did not send it), so a page that must stop at a
// field the box sent wrong still can (Value() raises util::json::JsonError
// naming the field), while the others take what is there with TextIfAny()
// (a serial or a port sent as a JSON number reads in all its digits).
#include <QString>
#include <array>

#include "util/JsonRead.h"

namespace protocol {

// The box's four USB printer ports, numbered as the box numbers them.
inline constexpr int kUsbPorts = 4;

// "USB0".."USB3": the box's own names for its ports (usb0..usb3 in its
// replies), used by every window, export and ruze3-cli alike.
inline QString UsbPortName(int usb) { return QStringLiteral("USB%1").arg(usb); }

struct SystemInfoPort {
  util::json::JNode section;  // "usbN"
  util::json::JNode info;     // the attached printer's IEEE 1284 device id; "" when none
  util::json::JNode port;     // the box's TCP port serving it ("9100")
};

struct SystemInfoInterface {
  util::json::JNode section;  // "eth0", "eth1", "wlan", "4g"
  util::json::JNode ip;
  util::json::JNode mac;
};

struct SystemInfo {
  util::json::JNode document;  // nothing when the reply is not JSON
  util::json::JNode name;
  util::json::JNode software;  // the firmware version
  util::json::JNode mqtt;
  util::json::JNode serial;  // mqtt.dvsno
  util::json::JNode runtime, receiveTimeout, autoRestart, macDiscovery, printMode, heartbeat;
  std::array<SystemInfoPort, kUsbPorts> usb;
  SystemInfoInterface eth0, eth1, wlan, mobile;

  bool IsObject() const { return document.IsObject(); }
  // Ports with a printer attached: a non-empty device id.
  bool HasPrinter(int usb) const { return !this->usb[size_t(usb)].info.TextIfAny().trimmed().isEmpty(); }
};

// Never throws: what is missing or of another kind is left for the reader
// of each field to judge.
SystemInfo ReadSystemInfoFields(const QString& reply);

}  // namespace protocol
