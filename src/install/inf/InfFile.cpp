#include "InfFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace install {

namespace {

// The context this file's texts are translated in.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(InfFile)
};

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char &c : out)
    if (c >= 'A' && c <= 'Z')
      c = char(c - 'A' + 'a');
  return out;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z')
      x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z')
      y = char(y - 'A' + 'a');
    if (x != y)
      return false;
  }
  return true;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// One field while it is being read: quoted text is kept as it stands (its
// blanks are never trimmed; %name% inside it is substituted like anywhere
// else), unquoted blanks at either end are dropped, and so are the blanks
// that begin a line continuing the one before.
struct FieldBuilder {
  std::string text;
  size_t keep =
      0; // length up to the last character that is not a trimmable blank
  bool started = false;
  bool joining =
      false; // the next unquoted text continues a line: no blanks before it

  void Unquoted(std::string_view span) {
    size_t b = 0;
    if (!started || joining) {
      while (b < span.size() && IsBlank(span[b]))
        ++b;
      if (b == span.size())
        return;
      started = true;
      joining = false;
    }
    text.append(span.substr(b));
    size_t last = span.size();
    while (last > b && IsBlank(span[last - 1]))
      --last;
    if (last > b)
      keep = text.size() - (span.size() - last);
  }
  void Quoted(std::string_view span) {
    started = true;
    joining = false;
    text.append(span);
    keep = text.size();
  }
  std::string Take() {
    // A copy of the exact size; the buffer stays for the next field.
    std::string out(text, 0, keep);
    Reset();
    return out;
  }
  void Reset() {
    text.clear();
    keep = 0;
    started = false;
    joining = false;
  }
};

// Whether a line of a skipped section goes on in the next one: it ends in
// "\\" outside a comment.
bool LineContinues(std::string_view phys) {
  size_t e = phys.size();
  while (e > 0 && IsBlank(phys[e - 1]))
    --e;
  if (e == 0 || phys[e - 1] != '\\')
    return false;
  if (const size_t semi = phys.find(';');
      semi != std::string_view::npos &&
      phys.find('"') == std::string_view::npos)
    e = semi;
  while (e > 0 && IsBlank(phys[e - 1]))
    --e;
  return e > 0 && phys[e - 1] == '\\';
}

// Characters that end a run of plain unquoted text.
struct SpecialChars {
  bool is[256] = {};
  SpecialChars() {
    for (unsigned char c : std::string_view("\";=,"))
      is[c] = true;
  }
};
const SpecialChars kSpecial;

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the byte tricks below read words little-endian");
constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL, kHigh = 0x8080808080808080ULL,
                   kOnes = 0x0101010101010101ULL;

// Bit 7 of each byte of x that is not zero; no carry crosses bytes.
constexpr uint64_t NonZeroBytes(uint64_t x) {
  return (((x & kLow7) + kLow7) | x) & kHigh;
}

// The first special character in text from i on, or text.size(). Eight
// bytes at a time: most of a driver file is plain text between them.
size_t FindSpecial(std::string_view text, size_t i) {
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t v;
    std::memcpy(&v, text.data() + i, 8);
    const uint64_t zero =
        ~(NonZeroBytes(v ^ (kOnes * '"')) & NonZeroBytes(v ^ (kOnes * ';')) &
          NonZeroBytes(v ^ (kOnes * '=')) & NonZeroBytes(v ^ (kOnes * ','))) &
        kHigh;
    if (zero)
      return i + size_t(__builtin_ctzll(zero) >> 3);
  }
  while (i < text.size() && !kSpecial.is[uchar(text[i])])
    ++i;
  return i;
}

} // namespace

QString InfError::ToString() const {
  if (line > 0)
    return QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(message);
  return QStringLiteral("%1: %2").arg(file, message);
}

QString InfText(std::string_view bytes) {
  // Nearly every name is plain ASCII, the same in every reading.
  if (std::all_of(bytes.begin(), bytes.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text =
      utf8.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
  if (!utf8.hasError())
    return text;
  // Narrow text of Windows files is Windows-1252: Latin-1 but for 0x80-0x9F
  // (0x80 is the euro sign, 0x99 the trade mark sign); the five bytes it
  // leaves undefined stay as Latin-1 reads them.
  static const char16_t k80to9F[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  QString out;
  out.reserve(qsizetype(bytes.size()));
  for (const char c : bytes) {
    const unsigned char b = static_cast<unsigned char>(c);
    out += (b >= 0x80 && b <= 0x9F) ? QChar(k80to9F[b - 0x80])
                                    : QChar(char16_t(b));
  }
  return out;
}

bool InfFile::OpenRegular(const QString &path, QFile &file, InfError *error) {
  auto fail = [&](const QString &why) {
    if (error)
      *error = InfError{path, 0, why};
    return false;
  };
  // Without O_NONBLOCK, opening a FIFO that happens to be called x.inf would
  // wait for a writer for ever; a device would be read as if it were text.
  const int fd = ::open(QFile::encodeName(path).constData(),
                        O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return fail(QString::fromLocal8Bit(std::strerror(errno)));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    fail(Tr::tr("not a regular file"));
    if (error)
      error->notADriver = true; // nothing a user would call a driver file
    return false;
  }
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return fail(file.errorString());
  }
  return true;
}

RegularFile::~RegularFile() {
  if (fd_ >= 0)
    ::close(fd_);
}

bool RegularFile::Open(const QString &path, qint64 maxSize, InfError *error) {
  auto fail = [&](const QString &why, bool notADriver = false) {
    if (error)
      *error = InfError{path, 0, why, notADriver};
    return false;
  };
  // Without O_NONBLOCK, opening a FIFO that happens to be called x.inf would
  // wait for a writer for ever; a device would be read as if it were text.
  fd_ = ::open(QFile::encodeName(path).constData(),
               O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0)
    return fail(QString::fromLocal8Bit(std::strerror(errno)));
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))
    return fail(Tr::tr("not a regular file"),
                true); // nothing a user would call a driver file
  if (st.st_size > maxSize)
    return fail(Tr::tr("file too large"));
  size_ = st.st_size;
  return true;
}

bool RegularFile::ReadMore(QByteArray *out, qint64 n) {
  // A file may shrink or grow while it is read: what is there is read.
  const qsizetype old = out->size();
  out->resize(old + qsizetype(std::max<qint64>(0, std::min(n, size_ - read_))));
  qsizetype got = old;
  while (got < out->size()) {
    const ssize_t r = ::read(fd_, out->data() + got, size_t(out->size() - got));
    if (r < 0 && errno == EINTR)
      continue;
    if (r < 0) {
      out->resize(got);
      return false;
    }
    if (r == 0)
      break;
    got += r;
  }
  read_ += got - old;
  out->resize(got);
  if (got - old < n)
    read_ = size_; // at the end, whatever the size said
  return true;
}

bool InfFile::ReadBytes(const QString &path, QByteArray *bytes,
                        InfError *error) {
  RegularFile file;
  bytes->clear();
  if (!file.Open(path, kMaxFileSize, error))
    return false;
  if (!file.ReadMore(bytes, kMaxFileSize)) {
    if (error)
      *error = InfError{path, 0, QString::fromLocal8Bit(std::strerror(errno))};
    return false;
  }
  return true;
}

bool InfFile::Open(const QString &path, InfError *error) {
  QByteArray bytes;
  return ReadBytes(path, &bytes, error) && Parse(bytes, path, error);
}

bool InfFile::Parse(const QByteArray &input, const QString &fileName,
                    InfError *error) {
  if (!Index(input, fileName, error))
    return false;
  for (const Header &h : headers_)
    if (!Load(h.name, error))
      return false;
  return true;
}

bool InfFile::Index(const QByteArray &input, const QString &fileName,
                    InfError *error) {
  headers_.clear();
  byName_.clear();
  looks_ = 0;
  lastSection_ = nullptr;
  loaded_.clear();
  strings_.clear();
  fileName_ = fileName;

  // UTF-16 files (with their byte-order mark) are read as UTF-8 text.
  std::string_view in(input.constData(), size_t(input.size()));
  if (in.size() >= 2 && uchar(in[0]) == 0xFF && uchar(in[1]) == 0xFE) {
    text_ =
        QString::fromUtf16(reinterpret_cast<const char16_t *>(in.data() + 2),
                           qsizetype((in.size() - 2) / 2))
            .toUtf8();
  } else if (in.size() >= 2 && uchar(in[0]) == 0xFE && uchar(in[1]) == 0xFF) {
    QStringDecoder be(QStringDecoder::Utf16BE);
    text_ = QString(be.decode(QByteArrayView(in.data() + 2,
                                             qsizetype(in.size() - 2))))
                .toUtf8();
  } else if (in.substr(0, 3) == "\xEF\xBB\xBF") {
    text_ = input.mid(3);
  } else {
    text_ = input;
  }
  // As Windows reads them: byte 0x1A (the old end-of-file mark) ends the
  // text, and a NUL byte reads as a blank.
  if (const qsizetype eof = text_.indexOf('\x1A'); eof >= 0)
    text_.truncate(eof);
  if (text_.contains('\0'))
    text_.replace('\0', ' ');
  const std::string_view text(text_.constData(), size_t(text_.size()));

  auto fail = [&](int line, const QString &why) {
    if (error)
      *error = InfError{fileName, line, why};
    headers_.clear();
    byName_.clear();
    lastSection_ = nullptr;
    loaded_.clear();
    return false;
  };
  auto lineOf = [&](size_t at) {
    return int(std::count(text.begin(), text.begin() + at, '\n'));
  };
  // Find the headers: a "[" first on a line that does not continue the one
  // before. What lies between belongs to the header above and is only read
  // when that section is asked for.
  headers_.reserve(64);
  size_t pos = 0;
  while (pos < text.size()) {
    size_t header = text.size();
    for (size_t k = text.find('[', pos); k != std::string_view::npos;
         k = text.find('[', k + 1)) {
      size_t start = k;
      while (start > pos && IsBlank(text[start - 1]) && text[start - 1] != '\r')
        --start;
      if (start != pos && text[start - 1] != '\n')
        continue;
      if (start != pos) {
        const size_t prevEnd = start - 1;
        const size_t nl = prevEnd > pos ? text.rfind('\n', prevEnd - 1)
                                        : std::string_view::npos;
        const size_t prevStart =
            nl == std::string_view::npos || nl < pos ? pos : nl + 1;
        if (LineContinues(text.substr(prevStart, prevEnd - prevStart)))
          continue;
      }
      header = start;
      break;
    }
    if (headers_.empty()) {
      // Before the first header only blanks and comments may stand.
      const std::string_view before =
          text.substr(0, std::min(header, text.size()));
      for (size_t at = 0; at < before.size();) {
        size_t eol = before.find('\n', at);
        if (eol == std::string_view::npos)
          eol = before.size();
        size_t k = at;
        while (k < eol && (IsBlank(before[k]) || before[k] == '\r'))
          ++k;
        if (k < eol && before[k] != ';')
          return fail(1 + lineOf(at),
                      Tr::tr("text before the first section header"));
        at = eol + 1;
      }
    } else {
      headers_.back().end = header;
    }
    if (header >= text.size())
      break;

    size_t end = text.find('\n', header);
    if (end == std::string_view::npos)
      end = text.size();
    const std::string_view phys = text.substr(header, end - header);
    const size_t open = phys.find('[');
    const size_t close = phys.find(']', open + 1);
    if (close == std::string_view::npos)
      return fail(1 + lineOf(header), Tr::tr("section header without \"]\""));
    std::string_view name = phys.substr(open + 1, close - open - 1);
    while (!name.empty() && IsBlank(name.front()))
      name.remove_prefix(1);
    while (!name.empty() && IsBlank(name.back()))
      name.remove_suffix(1);
    if (name.size() > kMaxSectionName)
      return fail(1 + lineOf(header),
                  Tr::tr("section name longer than %1 characters")
                      .arg(kMaxSectionName));
    pos = std::min(end + 1, text.size());
    headers_.push_back({name, pos, text.size()});
  }
  // Only a file that says what it is opens: Windows refuses the rest.
  const Line *signature = nullptr;
  if (HasSection("Version")) {
    Load("Version", nullptr);
    signature = FindLine("Version", "Signature");
  }
  const std::string kind =
      signature ? Lower(LineText(*signature)) : std::string();
  if (kind != "$windows nt$" && kind != "$chicago$" && kind != "$windows 95$") {
    fail(0,
         signature
             ? Tr::tr("unknown Signature \"%1\" in [Version]")
                   .arg(InfText(LineText(*signature)))
             : Tr::tr(
                   "no Signature in [Version]: not a driver information file"));
    if (error)
      error->notADriver = true;
    return false;
  }
  return true;
}

bool InfFile::Load(std::string_view section, InfError *) {
  // Every text of a section reads (as Windows reads it), so loading one
  // cannot fail; the errors are those of Index.
  if (FindSection(section))
    return true;
  const std::string lower = Lower(section);
  LoadOne(lower);
  if (lower == "strings")
    IndexStrings();
  return true;
}

namespace {

// Line feeds in [p, end), eight bytes at a time: counting the lines of a
// large file byte by byte showed in the catalogue's load time.
int CountLineFeeds(const char *p, const char *end) {
  size_t n = 0;
  for (; end - p >= 8; p += 8) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    // Line feeds become zero bytes; the others are summed by one
    // multiplication.
    n += 8 - size_t(((NonZeroBytes(v ^ (kOnes * '\n')) >> 7) * kOnes) >> 56);
  }
  for (; p < end; ++p)
    n += *p == '\n';
  return int(n);
}

} // namespace

int InfFile::LineNumber(const Line &line) const {
  // Counted when asked (for a message), never while reading.
  const size_t at = std::min(line.offset, size_t(text_.size()));
  return 1 + CountLineFeeds(text_.constData(), text_.constData() + at);
}

const std::vector<size_t> *
InfFile::HeadersNamed(const std::string &lower) const {
  // Most files are asked for a handful of sections: a look along the list.
  // The index pays once the looks would cost more than making it, so a file
  // of thousands of sections read section by section stays linear.
  constexpr size_t kLooksBeforeIndex = 8;
  if (byName_.empty() &&
      (headers_.size() < 64 || ++looks_ <= kLooksBeforeIndex)) {
    scratch_.clear();
    for (size_t i = 0; i < headers_.size(); ++i)
      if (EqualNoCase(headers_[i].name, lower))
        scratch_.push_back(i);
    return scratch_.empty() ? nullptr : &scratch_;
  }
  if (byName_.empty()) {
    byName_.reserve(headers_.size());
    for (size_t i = 0; i < headers_.size(); ++i)
      byName_[Lower(headers_[i].name)].push_back(i);
  }
  const auto found = byName_.find(lower);
  return found == byName_.end() ? nullptr : &found->second;
}

void InfFile::LoadOne(const std::string &lower) {
  const std::vector<size_t> *headers = HeadersNamed(lower);
  if (!headers)
    return;
  const std::vector<size_t> chunks = *headers; // scratch_ may be reused below
  Section &section = loaded_[lower];
  const std::string_view text(text_.constData(), size_t(text_.size()));
  // At most a line per line feed (and one more per part): room for them
  // all at once, once.
  size_t most = 0;
  for (const size_t h : chunks)
    most += 1 + size_t(CountLineFeeds(text_.constData() + headers_[h].begin,
                                      text_.constData() + headers_[h].end));
  section.lines.reserve(most);
  FieldBuilder field; // one buffer for every field of the section
  for (const size_t h : chunks) {
    const Header &chunk = headers_[h];
    size_t pos = chunk.begin;
    while (pos < chunk.end) {
      // One logical line: physical lines joined where one ends in "\".
      Line line;
      line.values.reserve(4);
      field.Reset();
      bool inQuote = false;
      bool any = false;
      bool continued = true;
      line.offset = pos;
      while (continued && pos < chunk.end) {
        continued = false;
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos || end > chunk.end)
          end = chunk.end;
        const std::string_view phys = text.substr(pos, end - pos);
        pos = end + 1;
        size_t backslashAt =
            std::string::npos; // an unquoted "\" ends the text so far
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
          size_t j = i;
          j = FindSpecial(phys, j);
          if (j > i) {
            const std::string_view span = phys.substr(i, j - i);
            field.Unquoted(span);
            size_t last = span.size();
            while (last > 0 && IsBlank(span[last - 1]))
              --last;
            if (last > 0) {
              any = true;
              backslashAt =
                  span[last - 1] == '\\' ? field.keep - 1 : std::string::npos;
            }
          }
          if (j >= n)
            break;
          const char c = phys[j];
          i = j + 1;
          if (c == ';')
            break;
          any = true;
          backslashAt = std::string::npos;
          if (c == '"') {
            inQuote = true;
            field.Quoted({});
          } else if (c == '=' && !line.hasKey && line.values.empty()) {
            line.hasKey = true;
            line.key = field.Take();
          } else if (c == ',') {
            line.values.push_back(field.Take());
          } else {
            field.Unquoted(std::string_view(&phys[j], 1));
          }
        }
        // A quote left open ends with its line, as Windows reads it.
        inQuote = false;
        if (backslashAt != std::string::npos && field.keep == backslashAt + 1) {
          // Drop the "\" and the blanks before it; the next line goes on here.
          field.keep = backslashAt;
          while (field.keep > 0 && IsBlank(field.text[field.keep - 1]))
            --field.keep;
          field.text.resize(field.keep);
          field.started = field.keep > 0;
          field.joining = true;
          continued = true;
        }
      }
      if (!any)
        continue;
      line.values.push_back(field.Take());
      section.lines.push_back(std::move(line));
    }
  }
}

void InfFile::IndexStrings() {
  const Section *s = FindSection("Strings");
  if (!s)
    return;
  for (const Line &l : s->lines) {
    if (!l.hasKey)
      continue;
    strings_.try_emplace(Lower(l.key),
                         l.values.empty() ? std::string() : l.values.front());
  }
}

const InfFile::Section *InfFile::FindSection(std::string_view name) const {
  // Readers ask for a section's size and then each of its lines in a row:
  // the last one found answers without a look-up.
  if (lastSection_ && EqualNoCase(lastName_, name))
    return lastSection_;
  const auto found = loaded_.find(Lower(name));
  if (found == loaded_.end())
    return nullptr;
  lastName_ = found->first;
  lastSection_ = &found->second; // nodes of the map stay where they are
  return lastSection_;
}

bool InfFile::HasSection(std::string_view name) const {
  return HeadersNamed(Lower(name)) != nullptr;
}

int InfFile::LineCount(std::string_view section) const {
  if (const Section *s = FindSection(section))
    return int(s->lines.size());
  return HasSection(section) ? 0 : -1;
}

const InfFile::Line *InfFile::LineAt(std::string_view section,
                                     int index) const {
  const Section *s = FindSection(section);
  if (!s || index < 0 || size_t(index) >= s->lines.size())
    return nullptr;
  return &s->lines[size_t(index)];
}

const InfFile::Line *InfFile::FindLine(std::string_view section,
                                       std::string_view key) const {
  const Section *s = FindSection(section);
  if (!s)
    return nullptr;
  for (const Line &l : s->lines) {
    if (!l.hasKey)
      continue;
    const bool plain = l.key.find('%') == std::string::npos;
    if (plain ? EqualNoCase(l.key, key) : EqualNoCase(Substitute(l.key), key))
      return &l;
  }
  return nullptr;
}

namespace {

const std::string *RawField(const InfFile::Line &line, int index) {
  if (index < 0)
    return nullptr;
  if (line.hasKey) {
    if (index == 0)
      return &line.key;
    if (size_t(index) > line.values.size())
      return nullptr;
    return &line.values[size_t(index) - 1];
  }
  // A line of several fields without "=" has no key; a line of one field
  // is its own key.
  if (index == 0 && line.values.size() > 1)
    return nullptr;
  const size_t at = index == 0 ? 0 : size_t(index) - 1;
  return at < line.values.size() ? &line.values[at] : nullptr;
}

} // namespace

std::optional<std::string> InfFile::Field(const Line &line, int index) const {
  const std::string *raw = RawField(line, index);
  if (!raw)
    return std::nullopt;
  return Substitute(*raw);
}

std::optional<std::string_view> InfFile::Field(const Line &line, int index,
                                               std::string &scratch) const {
  const std::string *raw = RawField(line, index);
  if (!raw)
    return std::nullopt;
  if (raw->find('%') == std::string::npos)
    return std::string_view(*raw);
  scratch = Substitute(*raw);
  return std::string_view(scratch);
}

std::string InfFile::LineText(const Line &line) const {
  std::string out;
  for (size_t i = 0; i < line.values.size(); ++i) {
    if (i)
      out.push_back(',');
    out += Substitute(line.values[i]);
  }
  return out;
}

std::string InfFile::Substitute(std::string_view raw) const {
  if (raw.find('%') == std::string_view::npos)
    return std::string(raw);
  std::string out;
  out.reserve(raw.size());
  auto unescape = [&out](std::string_view v) {
    for (size_t i = 0; i < v.size(); ++i) {
      out.push_back(v[i]);
      if (v[i] == '%' && i + 1 < v.size() && v[i + 1] == '%')
        ++i;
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
    if (close == i + 1) { // "%%"
      out.push_back('%');
      i = close;
      continue;
    }
    const auto it = strings_.find(Lower(raw.substr(i + 1, close - i - 1)));
    if (it == strings_.end()) {
      out.append(raw.substr(i, close - i + 1)); // unknown names stay as written
    } else {
      unescape(it->second);
    }
    i = close;
  }
  return out;
}

} // namespace install
