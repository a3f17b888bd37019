#pragma once
// Why a driver description file gave nothing: the file, the line when one
// is to blame, and a text a window or the command line can show.
#include <QString>

namespace install {

struct InfError {
  QString file;
  int line = 0;  // 0 when the error belongs to the whole file
  QString message;
  bool notADriver = false;   // readable, but not a printer driver file
  QString ToString() const;  // "file:line: message" or "file: message"
};

}  // namespace install
