#include "fleet/FleetSetting.h"

#include <QCoreApplication>

#include "protocol/Commands.h"

namespace fleet {

namespace {

struct Tr {
  Q_DECLARE_TR_FUNCTIONS(fleet::FleetSetting)
};

struct KindInfo {
  SettingKind kind;
  const char* command;
  int32_t min, max;  // the values the box takes
};

// The ranges are the ones the windows offer: choices by index (automatic
// restart: never or after 1..7 days), seconds, ports.
constexpr KindInfo kKinds[] = {
    {SettingKind::ReceiveTimeout, "set_recvtimeout", 0, 255},
    {SettingKind::AutoRestart, "set_autoreboot", 0, 7},
    {SettingKind::Mdns, "set_mDNS_enable", 0, 1},
    {SettingKind::PrintMode, "set_printmode", 0, 2},
    {SettingKind::Heartbeat, "set_heartbeat", 0, 1},
    {SettingKind::UsbPorts, "set_usb_port", 1, 65535},
};

const KindInfo& InfoOf(SettingKind kind) {
  for (const KindInfo& k : kKinds)
    if (k.kind == kind) return k;
  return kKinds[0];
}

std::optional<int32_t> NumberIn(const QString& text, const KindInfo& k) {
  bool ok = false;
  const int v = text.toInt(&ok);
  if (!ok || v < k.min || v > k.max) return std::nullopt;
  return v;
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
  if (!info) {
    QStringList names;
    for (const KindInfo& k : kKinds) names << QLatin1String(k.command);
    return Tr::tr("%1 cannot be sent to many boxes; one of: %2").arg(command, names.join(QStringLiteral(", ")));
  }
  FleetSetting s;
  s.kind = info->kind;
  const int wanted = s.kind == SettingKind::UsbPorts ? 4 : 1;
  const QString range = QStringLiteral("%1..%2").arg(info->min).arg(info->max);
  if (args.size() != wanted) return Tr::tr("%1 takes %2 number(s) from %3").arg(command).arg(wanted).arg(range);
  for (int i = 0; i < wanted; ++i) {
    const std::optional<int32_t> v = NumberIn(args[i], *info);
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
    for (int32_t p : setting.ports) text += QLatin1Char(' ') + QString::number(p);
  } else {
    text += QLatin1Char(' ') + QString::number(setting.value);
  }
  return text;
}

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
  return {};
}

}  // namespace fleet
