#pragma once
// Lines and fields of INF text, read as Windows reads them: "key = value"
// lines, comma-separated fields, quoted text ("" stands for one quote; a
// quote left open ends with its line), comments from ";" on, and a "\" as
// the last thing on a line (a comment may follow it) joining the next line
// without the blanks around the break ("\\" there goes as a whole). Blanks
// at either end of an unquoted field are dropped, except that a "\" and a
// tab before "=" keep the tab. Every field is cut to 511 characters.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace install {

// One logical line: its key and the fields after "=" as written, before
// %name% substitution.
struct InfLine {
  size_t offset = 0;  // where the line starts in the text (InfFile::LineNumber tells its line)
  bool hasKey = false;
  std::string key;                  // raw, before substitution
  std::vector<std::string> values;  // raw fields after "=" (or all fields)
};

// Blanks are space, tab, CR, FF, VT and the no-break spaces (U+00A0,
// U+2000 to U+200A, U+3000): their UTF-8 sequences in UTF-8 text, byte 0xA0
// in narrow text. The length of the blank that starts at i, or 0.
size_t BlankAt(std::string_view text, size_t i, bool utf8);
// The length of the blank that ends just before j, or 0.
size_t BlankBefore(std::string_view text, size_t j, bool utf8);

// Whether a physical line (without its line feed) goes on in the next one.
bool LineContinues(std::string_view phys, bool utf8);

// Reads the logical lines of one part of a text in turn.
class InfLineReader {
 public:
  // The longest field, in UTF-16 code units as Windows counts characters.
  static constexpr size_t kMaxField = 511;

  InfLineReader(std::string_view text, bool utf8);
  ~InfLineReader();
  // The next line of text[pos, end) into line, pos moved past it; false
  // when only blank lines and comments were left.
  bool Next(size_t& pos, size_t end, InfLine& line);

 private:
  struct Field;
  std::string_view text_;
  bool utf8_;
  std::unique_ptr<Field> field_;  // one buffer for every field read
};

}  // namespace install
