#pragma once
// From a driver description file's bytes to the text the INF reader reads,
// the way Windows decodes them: UTF-16 with or without its byte-order mark,
// UTF-8 with its mark, or narrow bytes.
#include <QByteArray>
#include <QString>
#include <string_view>

namespace install {

struct InfSource {
  QByteArray text;    // UTF-8, or the file's narrow bytes as they are
  bool utf8 = false;  // text is UTF-8: its no-break spaces are sequences, not byte 0xA0
};

// UTF-16 files (a byte-order mark, or little-endian text without one) and
// UTF-8 files with a byte-order mark become UTF-8, a byte that is not UTF-8
// read as U+FFFD; other files stay as they are. Byte 0x1A (the old
// end-of-file mark) ends the text and a NUL reads as a blank. Files that
// Windows refuses as corrupt (a NUL at an odd offset, UTF-16 of an odd
// length, U+FEFF inside the text) are read all the same: offering their
// models harms nobody.
InfSource DecodeInf(const QByteArray& bytes);

// Whether bytes are valid UTF-8 (overlong forms and surrogates are not).
bool IsUtf8(std::string_view bytes);

// Text that a file's narrow bytes stand for: UTF-8 when they are valid
// UTF-8, else Windows-1252.
QString InfText(std::string_view bytes);

}  // namespace install
