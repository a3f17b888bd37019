#include "InfLines.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace install {

namespace {

unsigned char Byte(char c) { return static_cast<unsigned char>(c); }

}  // namespace

size_t BlankAt(std::string_view s, size_t i, bool utf8) {
  const unsigned char c = Byte(s[i]);
  if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') return 1;
  if (!utf8) return c == 0xA0 ? 1 : 0;
  if (c == 0xC2) return i + 1 < s.size() && Byte(s[i + 1]) == 0xA0 ? 2 : 0;
  if ((c == 0xE2 || c == 0xE3) && i + 2 < s.size() && Byte(s[i + 1]) == 0x80) {
    const unsigned char last = Byte(s[i + 2]);
    return (c == 0xE2 ? last >= 0x80 && last <= 0x8A : last == 0x80) ? 3 : 0;
  }
  return 0;
}

size_t BlankBefore(std::string_view s, size_t j, bool utf8) {
  if (j == 0) return 0;
  const unsigned char c = Byte(s[j - 1]);
  if (c < 0x80 || !utf8) return BlankAt(s, j - 1, utf8);
  if (j >= 2 && BlankAt(s, j - 2, true) == 2) return 2;
  if (j >= 3 && BlankAt(s, j - 3, true) == 3) return 3;
  return 0;
}

bool LineContinues(std::string_view phys, bool utf8) {
  if (phys.find('\\') == std::string_view::npos) return false;  // nearly every line
  bool inQuote = false, backslash = false;
  for (size_t i = 0; i < phys.size();) {
    const char c = phys[i];
    if (inQuote) {
      inQuote = c != '"';  // "" closes and opens again: the same
      ++i;
      continue;
    }
    if (c == ';') break;
    if (c == '"') {
      inQuote = true;
      backslash = false;
      ++i;
    } else if (const size_t b = BlankAt(phys, i, utf8)) {
      i += b;
    } else {
      backslash = c == '\\';
      ++i;
    }
  }
  return backslash;
}

namespace {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the byte tricks below read words little-endian");
constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL, kHigh = 0x8080808080808080ULL, kOnes = 0x0101010101010101ULL;

// Bit 7 of each byte of x that is not zero; no carry crosses bytes.
constexpr uint64_t NonZeroBytes(uint64_t x) { return (((x & kLow7) + kLow7) | x) & kHigh; }

// Characters that end a run of plain unquoted text.
struct SpecialChars {
  bool is[256] = {};
  SpecialChars() {
    for (unsigned char c : std::string_view("\";=,")) is[c] = true;
  }
};
const SpecialChars kSpecial;

// The first special character in text from i on, or text.size(). Eight
// bytes at a time: most of a driver file is plain text between them.
size_t FindSpecial(std::string_view text, size_t i) {
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t v;
    std::memcpy(&v, text.data() + i, 8);
    const uint64_t zero = ~(NonZeroBytes(v ^ (kOnes * '"')) & NonZeroBytes(v ^ (kOnes * ';')) &
                            NonZeroBytes(v ^ (kOnes * '=')) & NonZeroBytes(v ^ (kOnes * ','))) &
                          kHigh;
    if (zero) return i + size_t(__builtin_ctzll(zero) >> 3);
  }
  while (i < text.size() && !kSpecial.is[Byte(text[i])]) ++i;
  return i;
}

// Where to cut text so that it holds at most max UTF-16 code units of
// whole characters (narrow text: max bytes).
size_t CutAt(std::string_view text, size_t max, bool utf8) {
  if (!utf8) return max;
  size_t units = 0, i = 0;
  while (i < text.size()) {
    const unsigned char c = Byte(text[i]);
    const size_t len = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    const size_t u = len == 4 ? 2 : 1;
    if (units + u > max || i + len > text.size()) break;
    units += u;
    i += len;
  }
  return i;
}

}  // namespace

// One field while it is being read: quoted text is kept as it stands (its
// blanks are never trimmed; %name% inside it is substituted like anywhere
// else), unquoted blanks at either end are dropped, and so are the blanks
// that begin a line continuing the one before.
struct InfLineReader::Field {
  bool utf8 = false;
  std::string text;
  size_t keep = 0;       // length up to the last character that is not a trimmable blank
  size_t quotedEnd = 0;  // length up to the end of the last quoted text
  bool started = false;
  bool joining = false;  // the next unquoted text continues a line: no blanks before it

  void Unquoted(std::string_view span) {
    size_t b = 0;
    if (!started || joining) {
      while (b < span.size())
        if (const size_t n = BlankAt(span, b, utf8))
          b += n;
        else
          break;
      if (b == span.size()) return;
      started = true;
      joining = false;
    }
    text.append(span.substr(b));
    size_t last = span.size();
    while (last > b)
      if (const size_t n = BlankBefore(span, last, utf8))
        last -= n;
      else
        break;
    if (last > b) keep = text.size() - (span.size() - last);
  }
  void Quoted(std::string_view span) {
    started = true;
    joining = false;
    text.append(span);
    keep = quotedEnd = text.size();
  }
  // A "\" ends the text so far: the line goes on in the next one.
  void JoinAt(size_t backslash) {
    keep = backslash;
    if (keep > quotedEnd && text[keep - 1] == '\\') --keep;  // "\\" goes as a whole
    while (keep > 0)
      if (const size_t n = BlankBefore(text, keep, utf8))
        keep -= n;
      else
        break;
    text.resize(keep);
    quotedEnd = std::min(quotedEnd, keep);
    started = keep > 0;
    joining = true;
  }
  // A key that ends in "\" keeps the blanks after it up to the last tab.
  void KeepTabsAfter(size_t backslash) {
    const size_t tab = text.rfind('\t');
    if (tab != std::string::npos && tab > backslash) keep = tab + 1;
  }
  std::string Take() {
    // A copy of the exact size; the buffer stays for the next field.
    std::string out(text, 0, keep > kMaxField ? CutAt(std::string_view(text).substr(0, keep), kMaxField, utf8) : keep);
    Reset();
    return out;
  }
  void Reset() {
    text.clear();
    keep = quotedEnd = 0;
    started = false;
    joining = false;
  }
};

InfLineReader::InfLineReader(std::string_view text, bool utf8) : text_(text), utf8_(utf8), field_(new Field) {
  field_->utf8 = utf8;
}

InfLineReader::~InfLineReader() = default;

bool InfLineReader::Next(size_t& pos, size_t end, InfLine& line) {
  Field& field = *field_;
  while (pos < end) {
    // One logical line: physical lines joined where one ends in "\".
    line.hasKey = false;
    line.key.clear();
    line.values.clear();
    line.values.reserve(4);
    line.offset = pos;
    field.Reset();
    bool any = false;
    bool continued = true;
    while (continued && pos < end) {
      continued = false;
      size_t eol = text_.find('\n', pos);
      if (eol == std::string_view::npos || eol > end) eol = end;
      const std::string_view phys = text_.substr(pos, eol - pos);
      pos = eol + 1;
      size_t backslashAt = std::string::npos;  // an unquoted "\" ends the text so far
      bool inQuote = false;
      const size_t n = phys.size();
      size_t i = 0;
      while (i < n) {
        if (inQuote) {
          const size_t q = phys.find('"', i);
          if (q == std::string_view::npos) {
            field.Quoted(phys.substr(i));
            break;
          }
          field.Quoted(phys.substr(i, q - i));
          if (q + 1 < n && phys[q + 1] == '"') {
            field.Quoted("\"");
            i = q + 2;
          } else {
            inQuote = false;
            i = q + 1;
          }
          continue;
        }
        const size_t j = FindSpecial(phys, i);
        if (j > i) {
          const std::string_view span = phys.substr(i, j - i);
          field.Unquoted(span);
          size_t last = span.size();
          while (last > 0)
            if (const size_t b = BlankBefore(span, last, utf8_))
              last -= b;
            else
              break;
          if (last > 0) {
            any = true;
            backslashAt = span[last - 1] == '\\' ? field.keep - 1 : std::string::npos;
          }
        }
        if (j >= n) break;
        const char c = phys[j];
        i = j + 1;
        if (c == ';') break;
        any = true;
        const bool afterBackslash = backslashAt != std::string::npos && field.keep == backslashAt + 1;
        if (c == '"') {
          inQuote = true;
          field.Quoted({});
        } else if (c == '=' && !line.hasKey && line.values.empty()) {
          if (afterBackslash) field.KeepTabsAfter(backslashAt);
          line.hasKey = true;
          line.key = field.Take();
        } else if (c == ',') {
          line.values.push_back(field.Take());
        } else {
          field.Unquoted(std::string_view(&phys[j], 1));
        }
        backslashAt = std::string::npos;
      }
      // A quote left open ends with its line, as Windows reads it.
      if (backslashAt != std::string::npos && field.keep == backslashAt + 1) {
        field.JoinAt(backslashAt);
        continued = true;
      }
    }
    if (!any) continue;
    line.values.push_back(field.Take());
    return true;
  }
  return false;
}

}  // namespace install
