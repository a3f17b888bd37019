#include "settings/SysInfoReader.h"

#include <QCoreApplication>

#include "protocol/SystemInfo.h"
#include "util/JsonRead.h"

namespace settings {

namespace {

// The context this file's texts are translated in.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(SysInfoReader)
};

}  // namespace

using util::json::JValue;

QString SecToString(uint32_t v) {
  const uint32_t days = v / 86400;
  uint32_t r = v - days * 86400;
  const uint32_t hours = r / 3600;
  r -= hours * 3600;
  const uint32_t minutes = r / 60;
  const uint32_t seconds = r - minutes * 60;
  return Tr::tr("Run: %1 days %2 hours %3 minutes %4 seconds").arg(days).arg(hours).arg(minutes).arg(seconds);
}

namespace {

// ip, " | ", mac of one interface object; both must be strings. An
// interface with neither (a box without 4G) shows an empty line, not a lone "|".
QString AddressLine(const protocol::SystemInfoInterface& iface) {
  iface.section.AsObject();
  const util::json::JValue ip = iface.ip.Value(), mac = iface.mac.Value();
  if (ip.IsString() && mac.IsString() && ip.ToText().isEmpty() && mac.ToText().isEmpty()) return QString();
  return util::json::Join(util::json::Join(iface.ip.Value(), JValue::FromText(QStringLiteral(" | "))),
                          iface.mac.Value())
      .ToText();
}

template <typename F>
void Guarded(F&& step) {
  try {
    step();
  } catch (const util::json::JsonError&) {
    // An optional field the box did not send or sent in another form: the
    // control keeps what it showed.
  }
}

}  // namespace

void ReadSystemStatus(const QString& text, SystemStatus& status) {
  const protocol::SystemInfo info = protocol::ReadSystemInfoFields(text);
  if (info.document.IsNothing()) return;
  info.document.AsObject();

  status.name = info.name.Value().ToText();
  info.mqtt.AsObject();
  status.version = util::json::Join(util::json::Join(info.software.Value(), JValue::FromText(QStringLiteral(" "))),
                                    info.serial.Value())
                       .ToText();

  Guarded([&] { status.runTime = SecToString(uint32_t(uint64_t(info.runtime.Value().ToInt64()))); });
  Guarded([&] { status.receiveTimeout = info.receiveTimeout.Value().ToText(); });
  Guarded([&] { status.autoRestart = info.autoRestart.Value().ToInt(); });
  Guarded([&] { status.macDiscovery = info.macDiscovery.Value().ToInt(); });

  status.eth0 = AddressLine(info.eth0);

  if (!info.eth1.section.IsAbsent()) status.eth1 = AddressLine(info.eth1);
  status.hasEth1 = !info.eth1.section.IsAbsent();

  status.wlan = AddressLine(info.wlan);
  status.hasWlan = !info.wlan.mac.Value().ToText().isEmpty();

  status.mobile = AddressLine(info.mobile);

  const auto portLine = [&](int n) {
    const protocol::SystemInfoPort& usb = info.usb[size_t(n)];
    usb.section.AsObject();
    QString usbInfo = usb.info.Value().ToText();
    if (usbInfo.isEmpty()) usbInfo = Tr::tr("Not connected");
    const QString port = usb.port.Value().ToText();
    status.usb[size_t(n)] = QStringLiteral("[%1] %2").arg(port, usbInfo);
  };
  // The first port is shown too (a printer there is as real as on the
  // others), but a box that leaves it out still has its other ports read.
  Guarded([&] { portLine(0); });
  for (int n = 1; n < protocol::kUsbPorts; ++n) portLine(n);
}

}  // namespace settings
