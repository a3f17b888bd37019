/*
 * Turns a box's announcement JSON, or its get_system_info reply, into one BoxAnnouncement record.
 * Field readers that may meet bad network data catch JsonError and give nothing instead. A serial
 * is taken only from an "mqtt" object. SentBytes undoes the one-character-per-byte reading for
 * programs that print the texts.
 */
#include "protocol/AnnouncementReader.h"

#include <algorithm>
#include <string_view>

#include "protocol/SystemInfo.h"
#include "util/JsonRead.h"

namespace protocol {

namespace {

using util::json::JNode;

// A field read as text; nothing when it is missing or cannot be text (an
// object, a list, null). Texts from the network must not end a reading.
std::optional<QString> TextField(const JNode& object, std::string_view name) {
  try {
    const JNode field = object.Field(name);
    if (field.IsNothing() || field.IsObject() || field.IsList()) return std::nullopt;
    return field.Value().ToText();
  } catch (const util::json::JsonError&) {
    return std::nullopt;
  }
}

// Takes whatever Value().ToInt() makes of "count". Missing, object or list values, and any that
// raise JsonError, give nothing.
std::optional<int> CountField(const JNode& object) {
  try {
    const JNode field = object.Field("count");
    if (field.IsNothing() || field.IsObject() || field.IsList()) return std::nullopt;
    return field.Value().ToInt();
  } catch (const util::json::JsonError&) {
    return std::nullopt;
  }
}

QString SerialField(const JNode& object) {
  const JNode mqtt = object.Field("mqtt");
  return mqtt.IsObject() ? TextField(mqtt, "dvsno").value_or(QString()) : QString();
}

}  // namespace

std::optional<uint16_t> AnnouncedPrinter::PortNumber() const {
  bool ok = false;
  // For example, "9100" gives 9100, while "0", "70000" and "abc" give nothing.
  const uint number = port.toUInt(&ok);
  if (!ok || number == 0 || number > 65535) return std::nullopt;
  return uint16_t(number);
}

BoxAnnouncement ReadAnnouncement(const QByteArray& payload) {
  BoxAnnouncement box;
  // Latin-1 keeps each byte as one character, so no payload can fail to decode.
  const JNode doc = JNode::Parse(QString::fromLatin1(payload));
  if (!doc.IsObject()) return box;
  box.isObject = true;
  box.name = TextField(doc, "name");
  box.serial = SerialField(doc);
  box.count = CountField(doc);
  const JNode list = doc.Field("printer");
  const int present = list.IsList() ? list.Count() : 0;
  // A count larger than the list reads what is there.
  const int entries = box.count ? std::min(*box.count, present) : present;
  for (int i = 0; i < entries; ++i) {
    const JNode entry = list.Child(i);
    // A skipped entry still uses up its index, so printers may end up shorter than entries.
    if (!entry.IsObject()) continue;
    box.printers.push_back(
        {TextField(entry, "ieee1284").value_or(QString()), TextField(entry, "port").value_or(QString())});
  }
  return box;
}

BoxAnnouncement ReadSystemInfo(const QString& reply) {
  const SystemInfo info = ReadSystemInfoFields(reply);
  BoxAnnouncement box;
  info.document.AsObject();
  box.name = info.name.Value().ToText();
  box.isObject = true;
  box.serial = info.serial.TextIfAny();
  for (int n = 0; n < kUsbPorts; ++n) {
    if (!info.HasPrinter(n)) continue;
    box.printers.push_back({info.usb[size_t(n)].info.TextIfAny(), info.usb[size_t(n)].port.TextIfAny()});
  }
  // The count is set from the printers found, so a typed address always gives a trusted list.
  box.count = int(box.printers.size());
  return box;
}

QByteArray SentBytes(const QString& text) {
  QByteArray bytes;
  bytes.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    // For example, é (0xE9) stays the single byte 0xE9, while € (U+20AC) becomes the three UTF-8
    // bytes E2 82 AC.
    if (c.unicode() <= 0xFF) {
      bytes += char(c.unicode());
    } else if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      // A surrogate pair is encoded as one character, giving its four UTF-8 bytes.
      bytes += QStringView(text).mid(i, 2).toUtf8();
      ++i;
    } else {
      bytes += QString(c).toUtf8();
    }
  }
  return bytes;
}

}  // namespace protocol
