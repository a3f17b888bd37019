#pragma once
// The settings one change may send to many boxes: those of the system page
// and the advanced window that are the same for every box (never the name,
// which stays per box).
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <variant>

#include "protocol/BoxSession.h"

namespace fleet {

enum class SettingKind { ReceiveTimeout, AutoRestart, Mdns, PrintMode, Heartbeat, UsbPorts };

struct FleetSetting {
  SettingKind kind = SettingKind::ReceiveTimeout;
  int32_t value = 0;               // every kind but UsbPorts
  std::array<int32_t, 4> ports{};  // UsbPorts: the TCP port of each USB port
};

// The command name as ruze3-cli calls it ("set_recvtimeout"), for every kind.
QString CommandName(SettingKind kind);
// Every kind, in the order the window offers them.
const std::array<SettingKind, 6>& AllSettingKinds();

// A setting from ruze3-cli's words: COMMAND and its arguments
// ("set_usb_port 9100 9101 9102 9103"). An error text for people when the
// command is not one of these or its arguments do not fit.
std::variant<FleetSetting, QString> ParseSetting(const QString& command, const QStringList& args);

// What goes to each box, for the preview: "set_recvtimeout 30".
QString Describe(const FleetSetting& setting);

// Every one of these takes effect after the box restarts.
bool NeedsRestart(SettingKind kind);

// Sends the setting on the session.
protocol::Reply Send(protocol::BoxSession& session, const FleetSetting& setting);

}  // namespace fleet
