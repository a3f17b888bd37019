/*
 * Parses INF-style text into named sections of lines, each an optional key before "=" followed by
 * comma-separated values, and answers lookups on them with %name% references resolved. Parse
 * decodes the bytes (UTF-16 with a byte-order mark, otherwise UTF-8), joins lines that end in "\",
 * drops ";" comments outside quotes and builds each field with FieldBuilder. Section names and
 * string keys are compared in ASCII lower case. After parsing, IndexStrings fills the table from
 * [Strings] that Substitute reads, and FindLine, Field and LineText all go through Substitute, so
 * lookups need a successful Parse first.
 */
#include "InfFile.h"

#include <QFile>
#include <QStringDecoder>
#include <cstring>

namespace SetupApiPrinter {

namespace {

// Folds only ASCII letters, so the bytes of UTF-8 text pass through unchanged.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// One field while it is being read: quoted text is kept as it stands (its
// blanks are never trimmed, its "%" doubled so that substitution leaves it
// alone), unquoted blanks at either end are dropped.
struct FieldBuilder {
  std::string text;
  // Blanks after the last kept character wait in text until Take cuts them. Blanks before the
  // first character are never stored, because started is still false.
  size_t keep = 0;  // length up to the last character that is not a trimmable blank
  bool started = false;

  void Unquoted(char c) {
    if (IsBlank(c)) {
      if (started) text.push_back(c);
      return;
    }
    started = true;
    text.push_back(c);
    keep = text.size();
  }
  void Quoted(char c) {
    started = true;
    text.push_back(c);
    if (c == '%') text.push_back('%');
    keep = text.size();
  }
  // An empty quoted field ("") still counts as started, so Take returns empty text instead of
  // trimming past it.
  void QuoteSeen() {
    started = true;
    keep = text.size();
  }
  // Resets the builder for the next field of the same line.
  std::string Take() {
    text.resize(keep);
    std::string out = std::move(text);
    text.clear();
    keep = 0;
    started = false;
    return out;
  }
};

}  // namespace

QString InfError::ToString() const {
  if (line > 0) return QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(message);
  return QStringLiteral("%1: %2").arg(file, message);
}

// Text that is not valid UTF-8 is taken as Latin-1, which maps every byte to a character.
QString InfText(const std::string& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
  if (!utf8.hasError()) return text;
  return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

bool InfFile::Open(const QString& path, InfError* error) {
  QFile file(path);
  auto fail = [&](const QString& why) {
    if (error) *error = InfError{path, 0, why};
    return false;
  };
  if (!file.open(QIODevice::ReadOnly)) return fail(file.errorString());
  if (file.size() > kMaxFileSize) return fail(QStringLiteral("file too large"));
  // Reading one byte past the limit detects an oversized file even when the size reported up front
  // was smaller.
  const QByteArray bytes = file.read(kMaxFileSize + 1);
  if (bytes.size() > kMaxFileSize) return fail(QStringLiteral("file too large"));
  return Parse(bytes, path, error);
}

bool InfFile::Parse(const QByteArray& input, const QString& fileName, InfError* error,
                    std::string_view onlySection) {
  // A new parse replaces all earlier content, so one InfFile can be reused.
  sections_.clear();
  sectionIndex_.clear();
  strings_.clear();

  // UTF-16 files (with their byte-order mark) are read as UTF-8 text.
  QByteArray converted;
  std::string_view text(input.constData(), size_t(input.size()));
  // Little-endian UTF-16 follows FF FE. An odd trailing byte is dropped when the length is halved.
  if (text.size() >= 2 && (uchar(text[0]) == 0xFF && uchar(text[1]) == 0xFE)) {
    converted = QString::fromUtf16(reinterpret_cast<const char16_t*>(text.data() + 2),
                                   qsizetype((text.size() - 2) / 2))
                    .toUtf8();
    text = std::string_view(converted.constData(), size_t(converted.size()));
  } else if (text.size() >= 2 && (uchar(text[0]) == 0xFE && uchar(text[1]) == 0xFF)) {
    QStringDecoder be(QStringDecoder::Utf16BE);
    converted = QString(be.decode(QByteArrayView(text.data() + 2, qsizetype(text.size() - 2)))).toUtf8();
    text = std::string_view(converted.constData(), size_t(converted.size()));
  } else if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") {
    text.remove_prefix(3);
  }

  auto fail = [&](int line, const QString& why) {
    if (error) *error = InfError{fileName, line, why};
    sections_.clear();
    sectionIndex_.clear();
    return false;
  };
  // The error names the physical line of the first NUL, found by counting the newlines before it.
  if (std::memchr(text.data(), '\0', text.size())) {
    const size_t at = std::string_view(text).find('\0');
    int line = 1;
    for (size_t i = 0; i < at; ++i)
      if (text[i] == '\n') ++line;
    return fail(line, QStringLiteral("NUL byte: not a text file"));
  }

  // When onlySection is set, lines of every other section are skipped. That includes [Strings]
  // unless it is the section asked for, which leaves substitution with an empty table.
  const std::string onlyLower = Lower(onlySection);
  Section* current = nullptr;
  bool keepCurrent = false;
  size_t pos = 0;
  int physical = 0;

  while (pos < text.size()) {
    // One logical line: physical lines joined where one ends in "\".
    Line line;
    FieldBuilder field;
    bool inQuote = false;
    bool first = true;
    bool any = false;
    bool continued = true;
    while (continued && pos < text.size()) {
      continued = false;
      size_t end = text.find('\n', pos);
      if (end == std::string_view::npos) end = text.size();
      const std::string_view phys = text.substr(pos, end - pos);
      pos = end + 1;
      ++physical;
      // Only the first physical line of a logical line can be a section header; a continued line
      // never starts one.
      if (first) {
        line.number = physical;
        size_t s = 0;
        while (s < phys.size() && IsBlank(phys[s])) ++s;
        if (s < phys.size() && phys[s] == '[') {
          const size_t close = phys.find(']', s + 1);
          if (close == std::string_view::npos)
            return fail(physical, QStringLiteral("section header without \"]\""));
          std::string_view name = phys.substr(s + 1, close - s - 1);
          while (!name.empty() && IsBlank(name.front())) name.remove_prefix(1);
          while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);
          const std::string lower = Lower(name);
          // A section named twice, in any case, reuses its first entry, so all its lines gather in
          // one Section.
          keepCurrent = onlyLower.empty() || lower == onlyLower;
          if (keepCurrent) {
            auto it = sectionIndex_.find(lower);
            if (it == sectionIndex_.end()) {
              it = sectionIndex_.emplace(lower, sections_.size()).first;
              sections_.emplace_back();
            }
            current = &sections_[it->second];
          } else {
            current = nullptr;
          }
          break;
        }
        first = false;
      }
      if (!keepCurrent) {
        // Skipped section: only whether the line goes on matters.
        size_t e = phys.size();
        // A ";" counts as a comment only when the line has no quote, since a ";" in quotes is
        // text. Here it only decides whether a trailing "\" continues the line.
        if (const size_t semi = phys.find(';'); semi != std::string_view::npos && phys.find('"') == std::string_view::npos)
          e = semi;
        while (e > 0 && IsBlank(phys[e - 1])) --e;
        continued = e > 0 && phys[e - 1] == '\\';
        continue;
      }
      size_t backslashAt = std::string::npos;  // an unquoted "\" just added
      for (size_t i = 0; i < phys.size(); ++i) {
        const char c = phys[i];
        if (inQuote) {
          if (c == '"') {
            // Inside quotes, a doubled quote stands for one quote character.
            if (i + 1 < phys.size() && phys[i + 1] == '"') {
              field.Quoted('"');
              ++i;
            } else {
              inQuote = false;
            }
          } else {
            field.Quoted(c);
          }
          continue;
        }
        if (c == ';') break;
        any = any || !IsBlank(c);
        if (c == '"') {
          inQuote = true;
          field.QuoteSeen();
          backslashAt = std::string::npos;
        } else if (c == '=' && !line.hasKey && line.values.empty()) {
          line.hasKey = true;
          line.key = field.Take();
          backslashAt = std::string::npos;
        } else if (c == ',') {
          line.values.push_back(field.Take());
          backslashAt = std::string::npos;
        } else {
          field.Unquoted(c);
          if (c == '\\')
            backslashAt = field.text.size() - 1;
          else if (!IsBlank(c))
            backslashAt = std::string::npos;
        }
      }
      // Quoted text may not run onto a continuation line; if it does, the whole parse fails.
      if (inQuote) return fail(physical, QStringLiteral("quoted text not closed on its line"));
      // The backslash continues the line only when it is the last non-blank kept character, so
      // "a\b" keeps its backslash.
      if (backslashAt != std::string::npos && field.keep == backslashAt + 1) {
        // Drop the "\" and the blanks before it; the next line goes on here.
        field.keep = backslashAt;
        while (field.keep > 0 && IsBlank(field.text[field.keep - 1])) --field.keep;
        field.text.resize(field.keep);
        field.started = field.keep > 0;
        continued = true;
      }
    }
    // Blank lines and lines holding only a comment produce no Line. A line holding just "" is
    // kept, because its quote counts as a non-blank character.
    if (!keepCurrent || !any) continue;
    // The field still open at the end becomes the last value. So every kept line has at least one
    // value, and even "key =" gets one empty value.
    line.values.push_back(field.Take());
    // Lines before the first section belong to none and are not kept.
    if (current) current->lines.push_back(std::move(line));
  }
  IndexStrings();
  return true;
}

void InfFile::IndexStrings() {
  const Section* s = FindSection("Strings");
  if (!s) return;
  for (const Line& l : s->lines) {
    if (!l.hasKey) continue;
    // try_emplace keeps the first definition of a string key that is repeated.
    strings_.try_emplace(Lower(l.key), l.values.empty() ? std::string() : l.values.front());
  }
}

const InfFile::Section* InfFile::FindSection(std::string_view name) const {
  const auto it = sectionIndex_.find(Lower(name));
  return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

bool InfFile::HasSection(std::string_view name) const { return FindSection(name) != nullptr; }

int InfFile::LineCount(std::string_view section) const {
  const Section* s = FindSection(section);
  return s ? int(s->lines.size()) : -1;
}

const InfFile::Line* InfFile::LineAt(std::string_view section, int index) const {
  const Section* s = FindSection(section);
  if (!s || index < 0 || size_t(index) >= s->lines.size()) return nullptr;
  return &s->lines[size_t(index)];
}

const InfFile::Line* InfFile::FindLine(std::string_view section, std::string_view key) const {
  const Section* s = FindSection(section);
  if (!s) return nullptr;
  for (const Line& l : s->lines)
    if (l.hasKey && EqualNoCase(Substitute(l.key), key)) return &l;
  return nullptr;
}

// Index 0 is the key when there is one; on "k = a, b", Field 1 is "a" and Field 2 is "b". A line
// without a key gives its first value for both 0 and 1, so "a, b" yields "a", "a", "b".
std::optional<std::string> InfFile::Field(const Line& line, int index) const {
  if (index < 0) return std::nullopt;
  if (line.hasKey) {
    if (index == 0) return Substitute(line.key);
    if (size_t(index) > line.values.size()) return std::nullopt;
    return Substitute(line.values[size_t(index) - 1]);
  }
  const size_t at = index == 0 ? 0 : size_t(index) - 1;
  if (at >= line.values.size()) return std::nullopt;
  return Substitute(line.values[at]);
}

// Joins only the values; the key is left out.
std::string InfFile::LineText(const Line& line) const {
  std::string out;
  for (size_t i = 0; i < line.values.size(); ++i) {
    if (i) out.push_back(',');
    out += Substitute(line.values[i]);
  }
  return out;
}

std::string InfFile::Substitute(std::string_view raw) const {
  // Text without "%" is returned unchanged.
  if (raw.find('%') == std::string_view::npos) return std::string(raw);
  std::string out;
  out.reserve(raw.size());
  // Table values keep any quoted "%" doubled, and this halves them again. So a Strings value
  // written "50% off" comes out as "50% off".
  auto unescape = [&out](std::string_view v) {
    for (size_t i = 0; i < v.size(); ++i) {
      out.push_back(v[i]);
      if (v[i] == '%' && i + 1 < v.size() && v[i + 1] == '%') ++i;
    }
  };
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '%') {
      out.push_back(raw[i]);
      continue;
    }
    const size_t close = raw.find('%', i + 1);
    if (close == std::string_view::npos) {
      out.append(raw.substr(i));
      break;
    }
    if (close == i + 1) {  // "%%"
      out.push_back('%');
      i = close;
      continue;
    }
    const auto it = strings_.find(Lower(raw.substr(i + 1, close - i - 1)));
    if (it == strings_.end()) {
      // Unknown names stay as written, and so does a lone "%" with no closing one. A substituted
      // value is not scanned again.
      out.append(raw.substr(i, close - i + 1));  // unknown names stay as written
    } else {
      unescape(it->second);
    }
    i = close;
  }
  return out;
}

}  // namespace SetupApiPrinter
