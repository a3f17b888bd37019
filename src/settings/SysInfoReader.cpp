#include "settings/SysInfoReader.h"

#include <QCoreApplication>

#include "util/JsonRead.h"

namespace settings {

namespace {

// The context this file's texts are translated in.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(SysInfoReader)
};

}  // namespace

using util::json::JNode;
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

// ip, " | ", mac of one interface object; both must be strings.
QString AddressLine(const JNode& iface) {
  const JNode obj = iface.AsObject();
  return util::json::Join(util::json::Join(obj.Field("ip").Value(), JValue::FromText(QStringLiteral(" | "))),
                          obj.Field("mac").Value())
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
  const JNode doc = JNode::Parse(text);
  if (doc.IsNothing()) return;
  const JNode root = doc.AsObject();

  status.name = root.Field("name").Value().ToText();
  status.version =
      util::json::Join(util::json::Join(root.Field("software").Value(), JValue::FromText(QStringLiteral(" "))),
                       root.Field("mqtt").AsObject().Field("dvsno").Value())
          .ToText();

  Guarded([&] { status.runTime = SecToString(uint32_t(uint64_t(root.Field("runtime").Value().ToInt64()))); });
  Guarded([&] { status.receiveTimeout = root.Field("recvtimeout").Value().ToText(); });
  Guarded([&] { status.autoRestart = root.Field("reboot").Value().ToInt(); });
  Guarded([&] { status.macDiscovery = root.Field("mDNS").Value().ToInt(); });

  status.eth0 = AddressLine(root.Field("eth0"));

  const JNode eth1 = root.Field("eth1");
  if (!eth1.IsAbsent()) status.eth1 = AddressLine(eth1);
  status.hasEth1 = !eth1.IsAbsent();

  const JNode wlan = root.Field("wlan");
  status.wlan = AddressLine(wlan);
  status.hasWlan = !wlan.Field("mac").Value().ToText().isEmpty();

  status.mobile = AddressLine(root.Field("4g"));

  for (int n = 1; n <= 3; ++n) {
    const JNode usb = root.Field("usb" + std::to_string(n)).AsObject();
    QString info = usb.Field("info").Value().ToText();
    if (info.isEmpty()) info = Tr::tr("Not connected");
    const QString port = usb.Field("port").Value().ToText();
    status.usb[size_t(n - 1)] = QStringLiteral("[%1] %2").arg(port, info);
  }
}

}  // namespace settings
