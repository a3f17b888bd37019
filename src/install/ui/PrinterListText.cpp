/*
 * Turns a print server's printer-list JSON text into the wizard's rows, and builds such a text
 * from a system-information reply. PrinterRows parses the text, reads "count" and the "printer"
 * list, and splits each entry's IEEE 1284 id into ";" pieces and ":" parts to find a model key.
 * TextField and CountField turn a read error into nullopt, so one bad field is skipped rather than
 * thrown. ServerFromSystemInfo writes its text through JsonString, so PrinterRows can read it
 * back.
 */
#include "PrinterListText.h"

#include <algorithm>

#include "util/JsonRead.h"
#include "util/SFunc.h"

namespace install {

namespace {

using Json::JNode;

// A field read as text; nullopt when it is missing or cannot be text (an
// object, a list, null). Texts from the network must not end a pass.
std::optional<QString> TextField(const JNode& object, std::string_view name) {
  // Any JsonError raised while reading the field or converting its value lands in the catch and
  // becomes nullopt.
  try {
    const JNode field = object.Field(name);
    if (field.IsNothing() || field.IsObject() || field.IsList()) return std::nullopt;
    return field.Value().ToText();
  } catch (const Json::JsonError&) {
    return std::nullopt;
  }
}

// A count that ToInt cannot convert is taken as missing, and PrinterRows then gives one unknown
// row.
std::optional<int> CountField(const JNode& object) {
  try {
    const JNode field = object.Field("count");
    if (field.IsNothing() || field.IsObject() || field.IsList()) return std::nullopt;
    return field.Value().ToInt();
  } catch (const Json::JsonError&) {
    return std::nullopt;
  }
}

// The unknown flag and the empty id let a caller tell this row from one whose model was read.
TPrinterRow Unknown(const QString& ip, const QString& port) {
  return {QStringLiteral("unknown"), ip, port, QString(), true};
}

}  // namespace

std::vector<TPrinterRow> PrinterRows(const QString& text, const QString& ip) {
  std::vector<TPrinterRow> rows;
  // Empty text gives no rows at all, unlike unreadable text, which gives one unknown row.
  if (text.isEmpty()) return rows;
  const JNode doc = JNode::Parse(text);
  // A document that is not an object, or has no readable count, still yields one row on port 9100,
  // so the server keeps something to install.
  const std::optional<int> count = doc.IsObject() ? CountField(doc) : std::nullopt;
  if (!count) {
    rows.push_back(Unknown(ip, kDefaultPrinterPort));
    return rows;
  }

  const JNode list = doc.Field("printer");
  // A missing or non-list "printer" counts as zero entries. With count 3 and two entries, entries
  // is 2. A count of zero or less runs no pass, and the fallback row follows.
  const int present = list.IsList() ? list.Count() : 0;
  // A count larger than the list reads what is there.
  const int entries = std::min(*count, present);
  std::optional<QString> firstPort;
  for (int i = 0; i < entries; ++i) {
    const JNode entry = list.Child(i);
    // A non-object entry is skipped but still uses up one of the counted entries.
    if (!entry.IsObject()) continue;
    const QString port = TextField(entry, "port").value_or(QString());
    // The first non-empty port is kept even from an entry that yields no model, for the fallback
    // row below.
    if (!firstPort && !port.isEmpty()) firstPort = port;
    const QString id = TextField(entry, "ieee1284").value_or(QString());
    for (const QString& piece : SFunc::StrToList(id, QStringLiteral(";"))) {
      // With the id "MFG:ACME;MDL:Laser 5", the piece "MDL:Laser 5" splits into ["MDL", "Laser 5"]
      // and gives a row captioned "Laser 5". With "MDL:A:B" the caption is just "A".
      const QStringList parts = SFunc::StrToList(piece, QStringLiteral(":"));
      if (parts.size() < 2) continue;
      const QString key = parts[0].toUpper();
      // One entry with both an MDL and a MODEL piece gives two rows. A key with a leading space,
      // such as " MDL", matches neither.
      if (key == QLatin1String("MDL") || key == QLatin1String("MODEL"))
        rows.push_back({parts[1], ip, port, id, false});
    }
  }
  // The fallback runs only when no entry produced a model.
  if (rows.empty()) rows.push_back(Unknown(ip, firstPort.value_or(kDefaultPrinterPort)));
  return rows;
}

std::optional<QString> AnnouncedName(const QString& text) {
  const JNode doc = JNode::Parse(text);
  // A missing or non-text "name" also gives nullopt, through TextField.
  if (!doc.IsObject()) return std::nullopt;
  return TextField(doc, "name");
}

QString JsonString(const QString& text) {
  QString out;
  out.reserve(text.size() + 2);
  out += QLatin1Char('"');
  for (QChar c : text) {
    switch (c.unicode()) {
      case '"': out += QLatin1String("\\\""); break;
      case '\\': out += QLatin1String("\\\\"); break;
      case '\n': out += QLatin1String("\\n"); break;
      case '\r': out += QLatin1String("\\r"); break;
      case '\t': out += QLatin1String("\\t"); break;
      default:
        if (c.unicode() < 0x20)
          out += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
        else
          out += c;
    }
  }
  out += QLatin1Char('"');
  return out;
}

TServerEntry ServerFromSystemInfo(const QString& reply) {
  const JNode doc = JNode::Parse(reply).AsObject();
  TServerEntry server;
  server.name = doc.Text("name");

  // Example: name "Box" with only usb0 {"info":"MDL:X","port":"9100"} gives
  // {"name":"Box","count":"1","printer":[{"ieee1284":"MDL:X","port":"9100"}]}.
  QStringList printers;
  static const char* const kPorts[] = {"usb0", "usb1", "usb2", "usb3"};
  for (const char* usb : kPorts) {
    const JNode port = doc.Field(usb);
    // A port that is missing, is not an object, or has empty info adds nothing. So the written
    // count always equals the number of printer objects.
    if (!port.IsObject()) continue;  // a box with fewer ports
    const QString info = TextField(port, "info").value_or(QString());
    if (info.isEmpty()) continue;
    printers << QStringLiteral("{\"ieee1284\":") + JsonString(info) + QStringLiteral(",\"port\":") +
                    JsonString(TextField(port, "port").value_or(QString())) + QLatin1Char('}');
  }
  // Concatenated, not arg()-filled: a "%1" inside a name must stay text.
  server.printerList = QStringLiteral("{\"name\":") + JsonString(server.name) + QStringLiteral(",\"count\":\"") +
                       QString::number(printers.size()) + QStringLiteral("\",\"printer\":[") +
                       printers.join(QLatin1Char(',')) + QStringLiteral("]}");
  return server;
}

}  // namespace install
