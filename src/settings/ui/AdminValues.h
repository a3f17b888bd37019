#pragma once
// The advanced window's reading and checking, below the widgets: the readers
// fill a PageView, so they run against the window or a map alike.
#include <QString>
#include <array>
#include <cstdint>

#include "settings/PageView.h"

namespace settings {

// From a get_system_info reply: cbb_tran_mode (printmode), cbb_heartbeat
// (heartbeat), edt_eth0_mac, edt_eth1_mac only when the reply has an eth1
// object, and edt_usb0..edt_usb3 (port of usb0..usb3), in that order. Text
// that is not a JSON object, or a missing or ill-typed field, stops with
// Json::JsonError; the controls filled before it keep their new values.
void ReadAdminInfo(const QString& text, PageView& view);

// From a get_usb_path reply: edt_usb0_path..edt_usb3_path; all four are
// required, with the same stop rule.
void ReadUsbPaths(const QString& text, PageView& view);

// The four port edits as integers. Each must be a decimal integer (sign
// allowed, surrounding blanks ignored) within 32 bits; otherwise AppError
// names the port and its text.
std::array<int32_t, 4> ParseUsbPorts(const std::array<QString, 4>& texts);

}  // namespace settings
