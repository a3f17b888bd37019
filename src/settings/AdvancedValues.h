#pragma once
// The advanced window's values: reading them from the box's replies and
// checking the port numbers typed.
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace settings {

// What the advanced window shows. A field left empty was not read: its
// control keeps what it showed.
struct AdvancedSettings {
  std::optional<int> printMode;  // 0 straight to the printer, 1 after receiving (internal), 2 (TF card)
  std::optional<int> heartbeat;  // 0 off, 1 on
  std::optional<QString> eth0Mac;
  std::optional<QString> eth1Mac;
  std::array<std::optional<QString>, 4> usbPorts;
  std::array<std::optional<QString>, 4> usbPaths;
};

// From a get_system_info reply: printmode, heartbeat, eth0's mac, eth1's
// mac only when the reply has an eth1 object, and the port of usb0..usb3,
// in that order. Text that is not a JSON object, or a missing or ill-typed
// field, stops with util::json::JsonError; the fields before it are read.
void ReadAdvancedSettings(const QString& text, AdvancedSettings& settings);

// From a get_usb_path reply: the paths of usb0..usb3; all four are
// required, with the same stop rule.
void ReadUsbPaths(const QString& text, AdvancedSettings& settings);

// The four port edits as integers. Each must be a decimal integer (sign
// allowed, surrounding blanks ignored) within 32 bits; otherwise AppError
// names the port and its text.
std::array<int32_t, 4> ParseUsbPorts(const std::array<QString, 4>& texts);

}  // namespace settings
