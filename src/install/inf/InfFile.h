#pragma once
// Reader for driver description files in the Windows setup information
// format (INF). Linux has no parser for them, so this is our own, read as
// Windows reads them: the bytes decoded (InfDecode.h), lines and fields
// (InfLines.h), sections (names ignore case, repeated sections are merged;
// the blanks inside the brackets belong to the name), and %name% replaced
// from the [Strings] section, inside quotes too ("%%" is one percent sign;
// a [Strings] value is used as written, its "%%" included, and a [Strings]
// line without "=" names itself). Field 0 of a line is its key; a line of
// one field without "=" is its own key, a line of several has none. A file
// opens only when the first field of its [Version] Signature is
// "$Windows NT$", "$Chicago$" or "$Windows 95$", no section name is longer
// than 255 characters, and no text stands before its first section header
// (unless the file has a [Strings] section: Windows reads it then).
#include <QByteArray>
#include <QFile>
#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "install/inf/InfDecode.h"
#include "install/inf/InfError.h"
#include "install/inf/InfLines.h"
#include "install/inf/RegularFile.h"

namespace install {

class InfFile {
 public:
  using Line = InfLine;

  // Longer section names are refused, as Windows refuses them.
  static constexpr size_t kMaxSectionName = 255;
  // Larger files are refused rather than read into memory.
  static constexpr qint64 kMaxFileSize = 32 * 1024 * 1024;

  // Opens path for reading when it is a regular file (never waiting on a
  // FIFO or reading a device); false with error filled otherwise.
  static bool OpenRegular(const QString& path, QFile& file, InfError* error);
  // Reads a whole regular file of at most kMaxFileSize bytes.
  static bool ReadBytes(const QString& path, QByteArray* bytes, InfError* error);
  // Reads and parses a file. False with error filled when it cannot be read
  // or is malformed (an unclosed section header).
  bool Open(const QString& path, InfError* error);
  // Parses bytes already read, every section.
  bool Parse(const QByteArray& bytes, const QString& fileName, InfError* error);

  // The cheap way for many files: Index finds the sections (and the errors
  // of headers); Load reads the lines of one section when it
  // is needed (a missing section loads as nothing). Only loaded sections
  // show lines; %name% uses [Strings] once that is loaded.
  bool Index(const QByteArray& bytes, const QString& fileName, InfError* error);
  bool Load(std::string_view section, InfError* error);

  bool HasSection(std::string_view name) const;
  // Number of lines of a section, -1 when the section does not exist.
  int LineCount(std::string_view section) const;
  const Line* LineAt(std::string_view section, int index) const;
  // First line of the section whose key equals key, ignoring case.
  const Line* FindLine(std::string_view section, std::string_view key) const;
  // The physical line (from 1) where a line of this file starts.
  int LineNumber(const Line& line) const;

  // Field index of a line with substitution applied (0 = the key); nullopt
  // when the line has no such field.
  std::optional<std::string> Field(const Line& line, int index) const;
  // The same without a copy when there is nothing to substitute: a view of
  // the line's own text, or of scratch.
  std::optional<std::string_view> Field(const Line& line, int index, std::string& scratch) const;
  // The fields after "=" (all fields for a line without a key) with
  // substitution applied, joined by ",".
  std::string LineText(const Line& line) const;

  // Applies %name% substitution to raw field text.
  std::string Substitute(std::string_view raw) const;

 private:
  struct Header {
    std::string_view name;  // into text_, as written
    size_t begin, end;      // bytes of text_ up to the next header
  };
  struct Section {
    std::vector<Line> lines;
  };
  const Section* FindSection(std::string_view name) const;
  void LoadOne(const std::string& lowerName);
  // The headers of a section (lower-case name), or null when it has none.
  const std::vector<size_t>* HeadersNamed(const std::string& lower) const;
  void IndexStrings();
  bool Fail(InfError* error, int line, const QString& why);

  // Headers in file order; a section is every header of its name (names
  // ignore case), found through byName_. Only the sections read so far have
  // lines. After a few looks along a long list every look-up is by hash,
  // so that reading a file with tens of thousands of sections stays linear.
  std::vector<Header> headers_;
  // lower-case name -> headers_, made on the first look-up of a large file
  mutable std::unordered_map<std::string, std::vector<size_t>> byName_;
  mutable std::vector<size_t> scratch_;              // the answer of a look along a short list
  mutable size_t looks_ = 0;                         // looks along the list of a large file so far
  std::unordered_map<std::string, Section> loaded_;  // lower-case name
  mutable std::string lastName_;                     // the section FindSection found last
  mutable const Section* lastSection_ = nullptr;
  QByteArray text_;    // the file's text, UTF-8 or narrow
  bool utf8_ = false;  // text_ is UTF-8
  QString fileName_;
  std::unordered_map<std::string, std::string> strings_;  // lower-case key
};

}  // namespace install
