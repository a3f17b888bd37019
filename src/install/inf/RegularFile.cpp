#include "RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace install {

namespace {

// The texts keep the context of the INF reader they were written for.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(InfFile)
};

// Without O_NONBLOCK, opening a FIFO that happens to be called x.inf would
// wait for a writer for ever; a device would be read as if it were text.
int OpenRegularFd(const QString& path, struct stat* st, InfError* error) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = InfError{path, 0, QString::fromLocal8Bit(std::strerror(errno))};
    return -1;
  }
  if (::fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
    ::close(fd);
    // nothing a user would call a driver file
    if (error) *error = InfError{path, 0, Tr::tr("not a regular file"), true};
    return -1;
  }
  return fd;
}

}  // namespace

QString InfError::ToString() const {
  if (line > 0) return QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(message);
  return QStringLiteral("%1: %2").arg(file, message);
}

RegularFile::~RegularFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool RegularFile::Open(const QString& path, qint64 maxSize, InfError* error) {
  struct stat st {};
  fd_ = OpenRegularFd(path, &st, error);
  if (fd_ < 0) return false;
  if (st.st_size > maxSize) {
    if (error) *error = InfError{path, 0, Tr::tr("file too large")};
    return false;
  }
  size_ = st.st_size;
  return true;
}

bool RegularFile::ReadMore(QByteArray* out, qint64 n) {
  // A file may shrink or grow while it is read: what is there is read.
  const qsizetype old = out->size();
  out->resize(old + qsizetype(std::max<qint64>(0, std::min(n, size_ - read_))));
  qsizetype got = old;
  while (got < out->size()) {
    const ssize_t r = ::read(fd_, out->data() + got, size_t(out->size() - got));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      out->resize(got);
      return false;
    }
    if (r == 0) break;
    got += r;
  }
  read_ += got - old;
  out->resize(got);
  if (got - old < n) read_ = size_;  // at the end, whatever the size said
  return true;
}

bool RegularFile::OpenInto(const QString& path, QFile& file, InfError* error) {
  struct stat st {};
  const int fd = OpenRegularFd(path, &st, error);
  if (fd < 0) return false;
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    if (error) *error = InfError{path, 0, file.errorString()};
    return false;
  }
  return true;
}

}  // namespace install
