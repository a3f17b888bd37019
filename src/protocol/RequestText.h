#pragma once
// Builds a request: one JSON object on one line, "cmd" first, every other
// member a JSON string (integers as their decimal text).
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace protocol {

// Escapes what would end or break a JSON string: the double quote, the
// backslash and the control characters below 0x20. Every other byte
// (UTF-8 sequences included) stays as it is.
QByteArray JsonEscape(const QByteArray &text);

class RequestText {
 public:
  explicit RequestText(const char *command);
  RequestText &Add(const char *member, const QByteArray &narrow);
  RequestText &Add(const char *member,
                   const QString &text);  // as UTF-8, the narrow code page here
  RequestText &Add(const char *member, int32_t value);
  QByteArray Text() const { return text_ + '}'; }

 private:
  QByteArray text_;
};

}  // namespace protocol
