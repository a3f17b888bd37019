#pragma once
// From a driver description file's bytes to the text the INF reader reads,
// the way Windows decodes them: UTF-16 with or without its byte-order mark,
// UTF-8 with its mark, or narrow bytes.
#include <QByteArray>
#include <QString>
#include <string_view>

namespace install {

// A NUL that makes Windows refuse the whole file.
enum class InfNul {
  None,
  OutsideQuotes,  // a NUL byte of narrow or UTF-8 text outside a quoted string
  InUtf16,        // a NUL character of UTF-16 text, wherever it stands
};

struct InfSource {
  QByteArray text;    // UTF-8, or the file's narrow bytes as they are
  bool utf8 = false;  // text is UTF-8: its no-break spaces are sequences, not byte 0xA0
  InfNul nul = InfNul::None;
  size_t nulAt = 0;  // where in text the refused NUL stands
};

// UTF-16 files (a byte-order mark, or little-endian text without one) and
// UTF-8 files with a byte-order mark become UTF-8, a byte that is not UTF-8
// read as U+FFFD; other files stay as they are. Byte 0x1A (the old
// end-of-file mark) ends the text. A NUL inside a quoted string of narrow
// text reads as a blank; anywhere else, and anywhere in UTF-16 text, it
// makes Windows refuse the file, and nul says so. Other files that Windows
// refuses as corrupt (UTF-16 of an odd length, U+FEFF inside the text) are
// read all the same: offering their models harms nobody.
InfSource DecodeInf(const QByteArray& bytes);

// Whether bytes are valid UTF-8 (overlong forms and surrogates are not).
bool IsUtf8(std::string_view bytes);

// Text that a file's narrow bytes stand for: UTF-8 when they are valid
// UTF-8, else Windows-1252.
QString InfText(std::string_view bytes);

}  // namespace install
