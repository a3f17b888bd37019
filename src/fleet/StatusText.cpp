#include "fleet/StatusText.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

#include "protocol/DeviceId.h"

namespace fleet {

namespace {

struct Tr {
  Q_DECLARE_TR_FUNCTIONS(fleet::StatusText)
};

QString ModelOf(const QString &deviceId) {
  const DeviceId id = ParseDeviceId(deviceId);
  if (id.model.isEmpty()) return id.manufacturer.isEmpty() ? deviceId.trimmed() : id.manufacturer;
  if (id.manufacturer.isEmpty() || id.model.startsWith(id.manufacturer, Qt::CaseInsensitive)) return id.model;
  return id.manufacturer + QLatin1Char(' ') + id.model;
}

// Strings and numbers alike, as the box sends either for some members: a
// whole number in all its digits (a serial 20230815004217 stays that).
QString TextOf(const QJsonValue &v) {
  if (v.isString()) return v.toString();
  if (!v.isDouble()) return {};
  const double d = v.toDouble();
  if (d == std::floor(d) && std::fabs(d) < 9007199254740992.0) return QString::number(qint64(d));
  return QString::number(d, 'g', 17);
}

}  // namespace

std::optional<QString> RefusalIn(const QByteArray &text) {
  const QJsonObject doc = QJsonDocument::fromJson(text).object();
  const QJsonValue ret = doc.value(QLatin1String("ret"));
  if (!ret.isDouble() || ret.toInt() == 0) return std::nullopt;
  const QString error = doc.value(QLatin1String("error")).toString();
  return error.isEmpty() ? Tr::tr("the box refused (code %1)").arg(ret.toInt())
                         : Tr::tr("the box refused: %1").arg(error);
}

std::optional<QString> ReadSystemInfo(const QByteArray &text, BoxStatus &out) {
  if (auto refusal = RefusalIn(text)) return refusal;
  const QJsonDocument doc = QJsonDocument::fromJson(text);
  if (!doc.isObject()) return Tr::tr("the box's status is not readable");
  const QJsonObject o = doc.object();
  if (!o.value(QLatin1String("name")).isString() || !o.value(QLatin1String("software")).isString())
    return Tr::tr("the box's status lacks its name or firmware");
  out.name = o.value(QLatin1String("name")).toString();
  out.software = o.value(QLatin1String("software")).toString();
  out.serial = TextOf(o.value(QLatin1String("mqtt")).toObject().value(QLatin1String("dvsno")));
  out.printers.clear();
  for (int i = 0; i < 4; ++i) {
    const QJsonObject usb = o.value(QStringLiteral("usb%1").arg(i)).toObject();
    const QString info = TextOf(usb.value(QLatin1String("info")));
    if (info.trimmed().isEmpty()) continue;
    out.printers.push_back({i, ModelOf(info), TextOf(usb.value(QLatin1String("port")))});
  }
  return std::nullopt;
}

QString ReadNetworkAddresses(const QByteArray &text) {
  const QJsonObject o = QJsonDocument::fromJson(text).object();
  QStringList parts;
  for (const char *name : {"eth0", "eth1", "wlan"}) {
    const QJsonObject itf = o.value(QLatin1String(name)).toObject();
    const QString ip = TextOf(itf.value(QLatin1String("ip")));
    if (ip.isEmpty()) continue;
    const bool dhcp = itf.value(QLatin1String("dhcp")).toInt() == 1;
    parts << QStringLiteral("%1 %2%3").arg(QLatin1String(name), ip, dhcp ? QStringLiteral(" (DHCP)") : QString());
  }
  return parts.join(QStringLiteral(", "));
}

}  // namespace fleet
