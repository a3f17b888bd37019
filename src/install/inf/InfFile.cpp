#include "InfFile.h"

#include <QCoreApplication>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#ifdef _WIN32
// Windows' C library has no memrchr.
static const void* memrchr(const void* s, int c, size_t n) {
  const auto* p = static_cast<const unsigned char*>(s);
  while (n > 0)
    if (p[--n] == static_cast<unsigned char>(c)) return p + n;
  return nullptr;
}
#endif

namespace install {

namespace {

// The context this file's texts are translated in.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(InfFile)
};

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

// Characters as Windows counts them (UTF-16 code units); narrow text has
// one per byte.
size_t Characters(std::string_view text, bool utf8) {
  if (!utf8) return text.size();
  size_t n = 0;
  for (const char c : text) {
    const unsigned char b = uchar(c);
    n += (b & 0xC0) != 0x80;  // one per lead byte
    n += b >= 0xF0;           // and a second for what lies beyond U+FFFF
  }
  return n;
}

// Line feeds in [p, end), eight bytes at a time: counting the lines of a
// large file byte by byte showed in the catalogue's load time.
int CountLineFeeds(const char* p, const char* end) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL, kHigh = 0x8080808080808080ULL, kOnes = 0x0101010101010101ULL;
  size_t n = 0;
  for (; end - p >= 8; p += 8) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    v ^= kOnes * '\n';
    // Line feeds become zero bytes; the others are summed by one multiplication.
    const uint64_t nonZero = (((v & kLow7) + kLow7) | v) & kHigh;
    n += 8 - size_t(((nonZero >> 7) * kOnes) >> 56);
  }
  for (; p < end; ++p) n += *p == '\n';
  return int(n);
}

}  // namespace

bool InfFile::OpenRegular(const QString& path, QFile& file, InfError* error) {
  return RegularFile::OpenInto(path, file, error);
}

bool InfFile::ReadBytes(const QString& path, QByteArray* bytes, InfError* error) {
  RegularFile file;
  bytes->clear();
  if (!file.Open(path, kMaxFileSize, error)) return false;
  if (!file.ReadMore(bytes, kMaxFileSize)) {
    if (error) *error = InfError{path, 0, QString::fromLocal8Bit(std::strerror(errno))};
    return false;
  }
  return true;
}

bool InfFile::Open(const QString& path, InfError* error) {
  QByteArray bytes;
  return ReadBytes(path, &bytes, error) && Parse(bytes, path, error);
}

bool InfFile::Parse(const QByteArray& input, const QString& fileName, InfError* error) {
  if (!Index(input, fileName, error)) return false;
  for (const Header& h : headers_)
    if (!Load(h.name, error)) return false;
  return true;
}

bool InfFile::Fail(InfError* error, int line, const QString& why) {
  if (error) *error = InfError{fileName_, line, why};
  headers_.clear();
  byName_.clear();
  lastSection_ = nullptr;
  loaded_.clear();
  return false;
}

bool InfFile::Index(const QByteArray& input, const QString& fileName, InfError* error) {
  headers_.clear();
  byName_.clear();
  looks_ = 0;
  lastSection_ = nullptr;
  loaded_.clear();
  strings_.clear();
  fileName_ = fileName;
  InfSource source = DecodeInf(input);
  text_ = std::move(source.text);
  utf8_ = source.utf8;
  const std::string_view text(text_.constData(), size_t(text_.size()));

  auto lineOf = [&](size_t at) { return 1 + CountLineFeeds(text.data(), text.data() + at); };
  // Windows refuses the whole file for such a NUL.
  if (source.nul == InfNul::OutsideQuotes)
    return Fail(error, lineOf(source.nulAt), Tr::tr("NUL character outside quoted text"));
  if (source.nul == InfNul::InUtf16) return Fail(error, lineOf(source.nulAt), Tr::tr("NUL character in UTF-16 text"));
  // Find the headers: a "[" first on a line (blanks before it, a carriage
  // return too) that does not continue the one before. What lies between
  // belongs to the header above and is only read when that section is
  // asked for.
  headers_.reserve(64);
  size_t stray = std::string_view::npos;  // a line of text before the first header
  size_t pos = 0;
  while (pos < text.size()) {
    size_t header = text.size();
    for (size_t k = text.find('[', pos); k != std::string_view::npos; k = text.find('[', k + 1)) {
      size_t start = k;
      while (start > pos)
        if (const size_t b = BlankBefore(text, start, utf8_))
          start -= b;
        else
          break;
      if (start != pos && text[start - 1] != '\n') continue;
      if (start != pos) {
        const size_t prevEnd = start - 1;
        // memrchr: string_view's rfind goes a byte at a time, once per header.
        const void* nl = prevEnd > pos ? ::memrchr(text.data() + pos, '\n', prevEnd - pos) : nullptr;
        const size_t prevStart = nl ? size_t(static_cast<const char*>(nl) - text.data()) + 1 : pos;
        if (LineContinues(text.substr(prevStart, prevEnd - prevStart), utf8_)) continue;
      }
      header = start;
      break;
    }
    if (headers_.empty()) {
      // Before the first header only blanks and comments may stand.
      const std::string_view before = text.substr(0, std::min(header, text.size()));
      for (size_t at = 0; at < before.size() && stray == std::string_view::npos;) {
        size_t eol = before.find('\n', at);
        if (eol == std::string_view::npos) eol = before.size();
        size_t k = at;
        while (k < eol)
          if (const size_t b = BlankAt(before, k, utf8_))
            k += b;
          else
            break;
        if (k < eol && before[k] != ';') stray = at;
        at = eol + 1;
      }
    } else {
      headers_.back().end = header;
    }
    if (header >= text.size()) break;

    size_t end = text.find('\n', header);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view phys = text.substr(header, end - header);
    const size_t open = phys.find('[');
    const size_t close = phys.find(']', open + 1);
    if (close == std::string_view::npos) return Fail(error, lineOf(header), Tr::tr("section header without \"]\""));
    const std::string_view name = phys.substr(open + 1, close - open - 1);
    if (name.size() > kMaxSectionName && Characters(name, utf8_) > kMaxSectionName)
      return Fail(error, lineOf(header), Tr::tr("section name longer than %1 characters").arg(kMaxSectionName));
    pos = std::min(end + 1, text.size());
    headers_.push_back({name, pos, text.size()});
  }
  // Windows reads past such a line only in a file with strings to look up.
  if (stray != std::string_view::npos && !HasSection("Strings"))
    return Fail(error, lineOf(stray), Tr::tr("text before the first section header"));
  // Only a file that says what it is opens: Windows refuses the rest.
  const Line* signature = nullptr;
  if (HasSection("Version")) {
    Load("Version", nullptr);
    signature = FindLine("Version", "Signature");
  }
  const std::string kind = signature ? Field(*signature, 1).value_or(std::string()) : std::string();
  const std::string lower = Lower(kind);
  if (lower != "$windows nt$" && lower != "$chicago$" && lower != "$windows 95$") {
    Fail(error, 0,
         signature               ? Tr::tr("unknown Signature \"%1\" in [Version]").arg(InfText(kind))
         : HasSection("Version") ? Tr::tr("no Signature in [Version]: not a driver information file")
                                 : Tr::tr("no [Version] section: not a driver information file"));
    if (error) error->notADriver = true;
    return false;
  }
  return true;
}

bool InfFile::Load(std::string_view section, InfError*) {
  // Every text of a section reads (as Windows reads it), so loading one
  // cannot fail; the errors are those of Index.
  if (FindSection(section)) return true;
  const std::string lower = Lower(section);
  LoadOne(lower);
  if (lower == "strings") IndexStrings();
  return true;
}

int InfFile::LineNumber(const Line& line) const {
  // Counted when asked (for a message), never while reading.
  const size_t at = std::min(line.offset, size_t(text_.size()));
  return 1 + CountLineFeeds(text_.constData(), text_.constData() + at);
}

const std::vector<size_t>* InfFile::HeadersNamed(const std::string& lower) const {
  // Most files are asked for a handful of sections: a look along the list.
  // The index pays once the looks would cost more than making it, so a file
  // of thousands of sections read section by section stays linear.
  constexpr size_t kLooksBeforeIndex = 8;
  if (byName_.empty() && (headers_.size() < 64 || ++looks_ <= kLooksBeforeIndex)) {
    scratch_.clear();
    for (size_t i = 0; i < headers_.size(); ++i)
      if (EqualNoCase(headers_[i].name, lower)) scratch_.push_back(i);
    return scratch_.empty() ? nullptr : &scratch_;
  }
  if (byName_.empty()) {
    byName_.reserve(headers_.size());
    for (size_t i = 0; i < headers_.size(); ++i) byName_[Lower(headers_[i].name)].push_back(i);
  }
  const auto found = byName_.find(lower);
  return found == byName_.end() ? nullptr : &found->second;
}

void InfFile::LoadOne(const std::string& lower) {
  const std::vector<size_t>* headers = HeadersNamed(lower);
  if (!headers) return;
  const std::vector<size_t> chunks = *headers;  // scratch_ may be reused below
  Section& section = loaded_[lower];
  // At most a line per line feed (and one more per part): room for them
  // all at once, once.
  size_t most = 0;
  for (const size_t h : chunks)
    most += 1 + size_t(CountLineFeeds(text_.constData() + headers_[h].begin, text_.constData() + headers_[h].end));
  section.lines.reserve(most);
  InfLineReader reader(std::string_view(text_.constData(), size_t(text_.size())), utf8_);
  Line line;
  for (const size_t h : chunks) {
    size_t pos = headers_[h].begin;
    while (reader.Next(pos, headers_[h].end, line)) section.lines.push_back(std::move(line));
  }
}

void InfFile::IndexStrings() {
  const Section* s = FindSection("Strings");
  if (!s) return;
  for (const Line& l : s->lines) {
    if (l.hasKey)
      strings_.try_emplace(Lower(l.key), l.values.empty() ? std::string() : l.values.front());
    else if (l.values.size() == 1)  // a line without "=" names itself
      strings_.try_emplace(Lower(l.values.front()), l.values.front());
  }
}

const InfFile::Section* InfFile::FindSection(std::string_view name) const {
  // Readers ask for a section's size and then each of its lines in a row:
  // the last one found answers without a look-up.
  if (lastSection_ && EqualNoCase(lastName_, name)) return lastSection_;
  const auto found = loaded_.find(Lower(name));
  if (found == loaded_.end()) return nullptr;
  lastName_ = found->first;
  lastSection_ = &found->second;  // nodes of the map stay where they are
  return lastSection_;
}

bool InfFile::HasSection(std::string_view name) const { return HeadersNamed(Lower(name)) != nullptr; }

int InfFile::LineCount(std::string_view section) const {
  if (const Section* s = FindSection(section)) return int(s->lines.size());
  return HasSection(section) ? 0 : -1;
}

const InfFile::Line* InfFile::LineAt(std::string_view section, int index) const {
  const Section* s = FindSection(section);
  if (!s || index < 0 || size_t(index) >= s->lines.size()) return nullptr;
  return &s->lines[size_t(index)];
}

const InfFile::Line* InfFile::FindLine(std::string_view section, std::string_view key) const {
  const Section* s = FindSection(section);
  if (!s) return nullptr;
  for (const Line& l : s->lines) {
    if (!l.hasKey) continue;
    const bool plain = l.key.find('%') == std::string::npos;
    if (plain ? EqualNoCase(l.key, key) : EqualNoCase(Substitute(l.key), key)) return &l;
  }
  return nullptr;
}

namespace {

const std::string* RawField(const InfFile::Line& line, int index) {
  if (index < 0) return nullptr;
  if (line.hasKey) {
    if (index == 0) return &line.key;
    if (size_t(index) > line.values.size()) return nullptr;
    return &line.values[size_t(index) - 1];
  }
  // A line of several fields without "=" has no key; a line of one field
  // is its own key.
  if (index == 0 && line.values.size() > 1) return nullptr;
  const size_t at = index == 0 ? 0 : size_t(index) - 1;
  return at < line.values.size() ? &line.values[at] : nullptr;
}

}  // namespace

std::optional<std::string> InfFile::Field(const Line& line, int index) const {
  const std::string* raw = RawField(line, index);
  if (!raw) return std::nullopt;
  return Substitute(*raw);
}

std::optional<std::string_view> InfFile::Field(const Line& line, int index, std::string& scratch) const {
  const std::string* raw = RawField(line, index);
  if (!raw) return std::nullopt;
  if (raw->find('%') == std::string::npos) return std::string_view(*raw);
  scratch = Substitute(*raw);
  return std::string_view(scratch);
}

std::string InfFile::LineText(const Line& line) const {
  std::string out;
  for (size_t i = 0; i < line.values.size(); ++i) {
    if (i) out.push_back(',');
    out += Substitute(line.values[i]);
  }
  return out;
}

std::string InfFile::Substitute(std::string_view raw) const {
  if (raw.find('%') == std::string_view::npos) return std::string(raw);
  std::string out;
  out.reserve(raw.size());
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
    if (it == strings_.end())
      out.append(raw.substr(i, close - i + 1));  // unknown names stay as written
    else
      out.append(it->second);  // as written: a "%%" in it stays two
    i = close;
  }
  return out;
}

}  // namespace install
