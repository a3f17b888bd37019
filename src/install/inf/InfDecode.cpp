#include "InfDecode.h"

#include <QStringDecoder>
#include <algorithm>
#include <cstdint>
#include <cstring>

namespace install {

namespace {

// Files without a byte-order mark are UTF-16 when most of their first
// characters are ASCII written in two bytes, low byte first: INF files are
// mostly ASCII names and punctuation whatever their language. One NUL in a
// narrow file (read as a blank) does not make it UTF-16.
bool LooksLikeUtf16Le(std::string_view in) {
  const size_t pairs = std::min<size_t>(in.size(), 4096) / 2;
  if (!std::memchr(in.data(), '\0', pairs * 2)) return false;  // nearly every file: no NUL at all
  size_t highZero = 0, lowZero = 0, both = 0;
  for (size_t i = 0; i < pairs; ++i) {
    const bool low = in[2 * i] == '\0', high = in[2 * i + 1] == '\0';
    if (low && high)
      ++both;
    else if (high)
      ++highZero;
    else if (low)
      ++lowZero;
  }
  const size_t written = pairs - both;
  return highZero > 0 && highZero * 2 > written && lowZero * 4 < highZero;
}

// The first NUL from first on that stands outside a quoted string, or npos.
// Quotes and comments are told apart as the line reader tells them: a quote
// left open ends with its line, and a comment runs to the line's end. One
// pass from the line of the first NUL on, however many NULs follow.
size_t NulOutsideQuotes(const QByteArray& text, size_t first) {
  const std::string_view t(text.constData(), size_t(text.size()));
  const size_t nl = first == 0 ? std::string_view::npos : t.rfind('\n', first - 1);
  bool quoted = false;
  for (size_t i = nl == std::string_view::npos ? 0 : nl + 1; i < t.size(); ++i) {
    const char c = t[i];
    if (c == '\n') {
      quoted = false;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == '\0' && !quoted) {
      return i;
    } else if (c == ';' && !quoted) {
      // A comment: a NUL in it stands outside quotes too.
      size_t eol = t.find('\n', i);
      if (eol == std::string_view::npos) eol = t.size();
      const size_t nul = t.substr(0, eol).find('\0', i);
      if (nul != std::string_view::npos) return nul;
      i = eol - 1;  // the line feed comes next
    }
  }
  return std::string_view::npos;
}

QByteArray FromUtf16(std::string_view in, bool bigEndian) {
  const qsizetype units = qsizetype(in.size() / 2);  // an odd last byte is dropped
  QString text(units, Qt::Uninitialized);
  std::memcpy(text.data(), in.data(), size_t(units) * 2);
  if (bigEndian)
    for (QChar& c : text) c = QChar(char16_t((c.unicode() >> 8) | (c.unicode() << 8)));
  return text.toUtf8();  // a lone surrogate becomes U+FFFD
}

}  // namespace

bool IsUtf8(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const auto* end = p + s.size();
  while (p < end) {
    // Most of a driver file is ASCII: 32 bytes at a time.
    if (end - p >= 32) {
      uint64_t v[4];
      std::memcpy(v, p, 32);
      if (((v[0] | v[1] | v[2] | v[3]) & 0x8080808080808080ULL) == 0) {
        p += 32;
        continue;
      }
    }
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    size_t n;
    unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF)
      n = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
      n = 3;
      if (c == 0xE0) lo = 0xA0;  // overlong
      if (c == 0xED) hi = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 4;
      if (c == 0xF0) lo = 0x90;  // overlong
      if (c == 0xF4) hi = 0x8F;  // beyond U+10FFFF
    } else {
      return false;
    }
    if (size_t(end - p) < n || p[1] < lo || p[1] > hi) return false;
    for (size_t k = 2; k < n; ++k)
      if ((p[k] & 0xC0) != 0x80) return false;
    p += n;
  }
  return true;
}

InfSource DecodeInf(const QByteArray& input) {
  const std::string_view in(input.constData(), size_t(input.size()));
  InfSource out;
  out.utf8 = true;
  bool wide = true;
  if (in.size() >= 2 && uchar(in[0]) == 0xFF && uchar(in[1]) == 0xFE) {
    out.text = FromUtf16(in.substr(2), false);
  } else if (in.size() >= 2 && uchar(in[0]) == 0xFE && uchar(in[1]) == 0xFF) {
    out.text = FromUtf16(in.substr(2), true);
  } else if (in.substr(0, 3) == "\xEF\xBB\xBF") {
    wide = false;
    // The mark says UTF-8: a bad byte spoils only itself, not its neighbours.
    out.text = IsUtf8(in.substr(3)) ? input.mid(3) : QString::fromUtf8(input.mid(3)).toUtf8();
  } else if (LooksLikeUtf16Le(in)) {
    out.text = FromUtf16(in, false);
  } else {
    wide = false;
    out.text = input;
    out.utf8 = IsUtf8(in);
  }
  if (const qsizetype eof = out.text.indexOf('\x1A'); eof >= 0) out.text.truncate(eof);
  const qsizetype nul = out.text.indexOf('\0');
  if (nul < 0) return out;  // nearly every file
  if (wide) {
    out.nul = InfNul::InUtf16;
    out.nulAt = size_t(nul);
    return out;
  }
  if (const size_t outside = NulOutsideQuotes(out.text, size_t(nul)); outside != std::string_view::npos) {
    out.nul = InfNul::OutsideQuotes;
    out.nulAt = outside;
    return out;
  }
  out.text.replace('\0', ' ');
  return out;
}

QString InfText(std::string_view bytes) {
  // Nearly every name is plain ASCII, the same in every reading.
  if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
  if (IsUtf8(bytes)) return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
  // Narrow text of Windows files is Windows-1252: Latin-1 but for 0x80-0x9F
  // (0x80 is the euro sign, 0x99 the trade mark sign); the five bytes it
  // leaves undefined stay as Latin-1 reads them.
  static const char16_t k80to9F[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                       0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  QString out;
  out.reserve(qsizetype(bytes.size()));
  for (const char c : bytes) {
    const unsigned char b = static_cast<unsigned char>(c);
    out += (b >= 0x80 && b <= 0x9F) ? QChar(k80to9F[b - 0x80]) : QChar(char16_t(b));
  }
  return out;
}

}  // namespace install
