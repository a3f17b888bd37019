/*
 * Turns setting kinds into command names, and command lines into settings, through one table of
 * kind and command name. ParseSetting finds a command in that table and checks how many numbers it
 * has. It checks each number against the protocol's limit for that command name and returns either
 * a FleetSetting or a translated error text. Describe writes a setting back as that command line,
 * and Send hands it to the protocol call of the same name on a session.
 */
#include "fleet/FleetSetting.h"

#include <QCoreApplication>

#include "protocol/Commands.h"
#include "protocol/SettingLimits.h"

namespace fleet {

namespace {

struct Tr {
  Q_DECLARE_TR_FUNCTIONS(fleet::FleetSetting)
};

struct KindInfo {
  SettingKind kind;
  const char* command;
};

constexpr KindInfo kKinds[] = {
    {SettingKind::ReceiveTimeout, "set_recvtimeout"}, {SettingKind::AutoRestart, "set_autoreboot"},
    {SettingKind::Mdns, "set_mDNS_enable"},           {SettingKind::PrintMode, "set_printmode"},
    {SettingKind::Heartbeat, "set_heartbeat"},        {SettingKind::UsbPorts, "set_usb_port"},
};

// Searches the six entries in turn; a value that matches no entry gets the first entry's command
// rather than a null.
const KindInfo& InfoOf(SettingKind kind) {
  for (const KindInfo& k : kKinds)
    if (k.kind == kind) return k;
  return kKinds[0];
}

}  // namespace

QString CommandName(SettingKind kind) { return QLatin1String(InfoOf(kind).command); }

const std::array<SettingKind, 6>& AllSettingKinds() {
  static const std::array<SettingKind, 6> all = {SettingKind::ReceiveTimeout, SettingKind::AutoRestart,
                                                 SettingKind::Mdns,           SettingKind::PrintMode,
                                                 SettingKind::Heartbeat,      SettingKind::UsbPorts};
  return all;
}

std::variant<FleetSetting, QString> ParseSetting(const QString& command, const QStringList& args) {
  const KindInfo* info = nullptr;
  for (const KindInfo& k : kKinds)
    if (command == QLatin1String(k.command)) info = &k;
  // An unknown command gets a text listing every accepted name in table order, e.g. "... one of:
  // set_recvtimeout, set_autoreboot, ...".
  if (!info) {
    QStringList names;
    for (const KindInfo& k : kKinds) names << QLatin1String(k.command);
    return Tr::tr("%1 cannot be sent to many boxes; one of: %2").arg(command, names.join(QStringLiteral(", ")));
  }
  FleetSetting s;
  s.kind = info->kind;
  // The USB ports setting takes four numbers, one per port; every other kind takes one.
  const int wanted = s.kind == SettingKind::UsbPorts ? 4 : 1;
  // When the protocol has no limit for this command name, a default SettingLimit gives both the
  // check and the range shown in errors.
  const protocol::SettingLimit limit = protocol::LimitOf(info->command).value_or(protocol::SettingLimit{});
  const QString range = limit.Range();
  // The count is checked before any value, so "set_usb_port 9100" gets the count error even though
  // 9100 may be in range.
  if (args.size() != wanted) return Tr::tr("%1 takes %2 number(s) from %3").arg(command).arg(wanted).arg(range);
  for (int i = 0; i < wanted; ++i) {
    // Stops at the first argument outside the limit and names it; nothing of a partly read setting
    // is returned.
    const std::optional<int32_t> v = protocol::NumberWithin(args[i], limit);
    if (!v) return Tr::tr("%1: \"%2\" is not a number from %3").arg(command, args[i], range);
    if (s.kind == SettingKind::UsbPorts)
      s.ports[static_cast<std::size_t>(i)] = *v;
    else
      s.value = *v;
  }
  return s;
}

QString Describe(const FleetSetting& setting) {
  QString text = CommandName(setting.kind);
  if (setting.kind == SettingKind::UsbPorts) {
    // The ports go out in argument order: "set_usb_port 9100 9101 9102 9103".
    for (int32_t p : setting.ports) text += QLatin1Char(' ') + QString::number(p);
  } else {
    text += QLatin1Char(' ') + QString::number(setting.value);
  }
  return text;
}

// The parameter is unnamed, since the answer is the same for every kind.
bool NeedsRestart(SettingKind) { return true; }

protocol::Reply Send(protocol::BoxSession& session, const FleetSetting& setting) {
  switch (setting.kind) {
    case SettingKind::ReceiveTimeout:
      return protocol::set_recvtimeout(session, setting.value);
    case SettingKind::AutoRestart:
      return protocol::set_autoreboot(session, setting.value);
    case SettingKind::Mdns:
      return protocol::set_mDNS_enable(session, setting.value);
    case SettingKind::PrintMode:
      return protocol::set_printmode(session, setting.value);
    case SettingKind::Heartbeat:
      return protocol::set_heartbeat(session, setting.value);
    case SettingKind::UsbPorts:
      return protocol::set_usb_port(session, setting.ports);
  }
  // Reached only for a value outside the enum, which gets a default Reply.
  return {};
}

}  // namespace fleet
