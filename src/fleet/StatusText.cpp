/*
 * Reads the JSON a box sends back for its status calls into fleet fields and texts for people.
 * RefusalIn looks for a non-zero numeric "ret" and turns it into a refusal text. ReadSystemInfo
 * checks for that refusal first, then fills a BoxStatus through the protocol's system info reader.
 * ReadNetworkAddresses joins each interface's address into one line.
 */
#include "fleet/StatusText.h"

#include <QCoreApplication>
#include <string_view>

#include "protocol/DeviceId.h"
#include "protocol/SystemInfo.h"
#include "util/JsonRead.h"

namespace fleet {

namespace {

struct Tr {
  Q_DECLARE_TR_FUNCTIONS(fleet::StatusText)
};

// Joins maker and model without repeating the maker: "HP" with "HP LaserJet" gives "HP LaserJet",
// "Brother" with "HL-L2350DW" gives "Brother HL-L2350DW". An id with neither gives the raw text,
// trimmed.
QString ModelOf(const QString &deviceId) {
  const DeviceId id = ParseDeviceId(deviceId);
  if (id.model.isEmpty()) return id.manufacturer.isEmpty() ? deviceId.trimmed() : id.manufacturer;
  if (id.manufacturer.isEmpty() || id.model.startsWith(id.manufacturer, Qt::CaseInsensitive)) return id.model;
  return id.manufacturer + QLatin1Char(' ') + id.model;
}

using util::json::JNode;

// A number the box sent (not a numeric string), as a whole number.
std::optional<int64_t> NumberAt(const JNode &node) {
  // Absent nodes, objects and lists are ruled out before Value is read from the node.
  if (node.IsAbsent() || node.IsObject() || node.IsList()) return std::nullopt;
  const util::json::JValue v = node.Value();
  // A numeric string such as "0" has another kind and gives nullopt.
  if (v.kind() != util::json::JValue::Kind::Number) return std::nullopt;
  // A number that ToInt64 throws on becomes nullopt instead of an exception.
  try {
    return v.ToInt64();
  } catch (const util::json::JsonError &) {
    return std::nullopt;
  }
}

bool IsString(const JNode &node) {
  return !node.IsAbsent() && !node.IsObject() && !node.IsList() && node.Value().IsString();
}

}  // namespace

std::optional<QString> RefusalIn(const QByteArray &text) {
  const JNode doc = JNode::Parse(std::string_view(text.constData(), size_t(text.size())));
  const std::optional<int64_t> ret = NumberAt(doc.FieldIfAny("ret"));
  // A missing, non-numeric or zero "ret" is no refusal: {"ret":"5"} is not one either.
  if (!ret || *ret == 0) return std::nullopt;
  const QString error = doc.FieldIfAny("error").TextIfAny();
  // With no error text, {"ret": -3} gives "the box refused (code -3)".
  return error.isEmpty() ? Tr::tr("the box refused (code %1)").arg(*ret) : Tr::tr("the box refused: %1").arg(error);
}

std::optional<QString> ReadSystemInfo(const QByteArray &text, BoxStatus &out) {
  // A refusal is reported before the fields are looked at, so its own text wins over "not
  // readable".
  if (auto refusal = RefusalIn(text)) return refusal;
  const protocol::SystemInfo info = protocol::ReadSystemInfoFields(QString::fromUtf8(text));
  if (!info.IsObject()) return Tr::tr("the box's status is not readable");
  // Only name and software must be strings; the serial is not checked.
  if (!IsString(info.name) || !IsString(info.software)) return Tr::tr("the box's status lacks its name or firmware");
  out.name = info.name.TextIfAny();
  out.software = info.software.TextIfAny();
  out.serial = info.serial.TextIfAny();
  // Cleared so that printers from an earlier read of the same status do not stay.
  out.printers.clear();
  // Empty ports are skipped, but each printer keeps its port index i.
  for (int i = 0; i < protocol::kUsbPorts; ++i) {
    if (!info.HasPrinter(i)) continue;
    const protocol::SystemInfoPort &usb = info.usb[size_t(i)];
    out.printers.push_back({i, ModelOf(usb.info.TextIfAny()), usb.port.TextIfAny()});
  }
  return std::nullopt;
}

QString ReadNetworkAddresses(const QByteArray &text) {
  const JNode doc = JNode::Parse(std::string_view(text.constData(), size_t(text.size())));
  QStringList parts;
  // Interfaces come in this fixed order, and those without an "ip" are left out.
  for (const char *name : {"eth0", "eth1", "wlan"}) {
    const JNode itf = doc.FieldIfAny(name);
    const QString ip = itf.FieldIfAny("ip").TextIfAny();
    if (ip.isEmpty()) continue;
    // Only the number 1 counts as DHCP; a string "1" or true does not.
    const bool dhcp = NumberAt(itf.FieldIfAny("dhcp")) == 1;
    parts << QStringLiteral("%1 %2%3").arg(QLatin1String(name), ip, dhcp ? QStringLiteral(" (DHCP)") : QString());
  }
  return parts.join(QStringLiteral(", "));
}

}  // namespace fleet
