#pragma once
// A regular file read with plain system calls, in as many steps as the
// reader wants: the first page of a file often decides that the rest is
// not needed.
#include <QByteArray>
#include <QFile>
#include <QString>

#include "install/inf/InfError.h"

namespace install {

class RegularFile {
 public:
  RegularFile() = default;
  ~RegularFile();
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  // Opens path when it is a regular file of at most maxSize bytes, never
  // waiting on a FIFO or reading a device; false with error filled otherwise
  // (notADriver for what is not a regular file).
  bool Open(const QString& path, qint64 maxSize, InfError* error);
  // Appends up to n more bytes to out; false on a read error.
  bool ReadMore(QByteArray* out, qint64 n);
  bool AtEnd() const { return read_ >= size_; }

  // Opens path into file when it is a regular file, the same way.
  static bool OpenInto(const QString& path, QFile& file, InfError* error);

 private:
  int fd_ = -1;
  qint64 size_ = 0;
  qint64 read_ = 0;
};

}  // namespace install
