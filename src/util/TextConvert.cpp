/*
 * Splits text into fields at a literal separator and turns pairs of hex digits into bytes, both by
 * plain index walking over the QString.
 */
#include "util/TextConvert.h"

#include <cstdint>

namespace util {

namespace {

// One hex digit's value, or -1. Signs, prefixes and blanks are not digits.
int HexDigit(QChar c) {
  if (c >= u'0' && c <= u'9') return c.unicode() - u'0';
  if (c >= u'a' && c <= u'f') return c.unicode() - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c.unicode() - u'A' + 10;
  return -1;
}

}  // namespace

QStringList StrToList(const QString& text, const QString& separator) {
  if (separator.isEmpty()) return {text};
  QStringList out;
  qsizetype from = 0;
  for (qsizetype at = text.indexOf(separator, from); at >= 0; at = text.indexOf(separator, from)) {
    out.append(text.mid(from, at - from));
    // Searching on past the match keeps empty fields: "a,,b" at "," gives a, "", b, and "ab," ends
    // with "".
    from = at + separator.size();
  }
  out.append(text.mid(from));
  return out;
}

int HexToTBytes(const QString& hex, QByteArray& bytes) {
  // Integer halving drops an odd last digit: "abc" gives one byte, from "ab".
  const int n = int(hex.size() / 2);
  bytes.resize(n);
  for (int i = 0; i < n; ++i) {
    const int high = HexDigit(hex.at(2 * i)), low = HexDigit(hex.at(2 * i + 1));
    // One bad digit zeroes the whole byte: "4g" gives 0, not 0x40.
    bytes[i] = char(high < 0 || low < 0 ? 0 : uint8_t(high * 16 + low));
  }
  return n;
}

}  // namespace util
