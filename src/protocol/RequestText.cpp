/*
 * Assembles a request as one growing JSON text: the constructor opens the object with cmd, each
 * Add appends a string member, and Text closes it.
 */
#include "protocol/RequestText.h"

namespace protocol {

QByteArray JsonEscape(const QByteArray &text) {
  static const char kHex[] = "0123456789abcdef";
  QByteArray out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else {
          out += ch;
        }
    }
  }
  return out;
}

// The command name is inserted as given, without escaping.
RequestText::RequestText(const char *command) {
  text_ = "{\"cmd\":\"";
  text_ += command;
  text_ += '"';
}

RequestText &RequestText::Add(const char *member, const QByteArray &narrow) {
  text_ += ",\"";
  text_ += member;
  text_ += "\":\"";
  text_ += JsonEscape(narrow);
  text_ += '"';
  return *this;
}

RequestText &RequestText::Add(const char *member, const QString &text) { return Add(member, text.toUtf8()); }

// Integers are sent as quoted decimal text, so 42 becomes "42".
RequestText &RequestText::Add(const char *member, int32_t value) { return Add(member, QByteArray::number(value)); }

}  // namespace protocol
