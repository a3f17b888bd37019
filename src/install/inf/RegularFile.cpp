#include "RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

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

#ifdef _WIN32
// Windows has no FIFOs, but names like NUL or COM1 open devices.
int OpenFd(const QString& path) {
  return ::_wopen(reinterpret_cast<const wchar_t*>(path.utf16()), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}
bool RegularSize(int fd, qint64* size) {
  struct _stat64 st {};
  if (::_fstat64(fd, &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) return false;
  *size = st.st_size;
  return true;
}
long ReadFd(int fd, char* to, size_t n) { return ::_read(fd, to, unsigned(std::min<size_t>(n, 1u << 30))); }
void CloseFd(int fd) { ::_close(fd); }
#else
// Without O_NONBLOCK, opening a FIFO that happens to be called x.inf would
// wait for a writer for ever; a device would be read as if it were text.
int OpenFd(const QString& path) {
  return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}
bool RegularSize(int fd, qint64* size) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  *size = st.st_size;
  return true;
}
long ReadFd(int fd, char* to, size_t n) { return ::read(fd, to, n); }
void CloseFd(int fd) { ::close(fd); }
#endif

int OpenRegularFd(const QString& path, qint64* size, InfError* error) {
  const int fd = OpenFd(path);
  if (fd < 0) {
    if (error) *error = InfError{path, 0, QString::fromLocal8Bit(std::strerror(errno))};
    return -1;
  }
  if (!RegularSize(fd, size)) {
    CloseFd(fd);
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
  if (fd_ >= 0) CloseFd(fd_);
}

bool RegularFile::Open(const QString& path, qint64 maxSize, InfError* error) {
  qint64 size = 0;
  fd_ = OpenRegularFd(path, &size, error);
  if (fd_ < 0) return false;
  if (size > maxSize) {
    if (error) *error = InfError{path, 0, Tr::tr("file too large")};
    return false;
  }
  size_ = size;
  return true;
}

bool RegularFile::ReadMore(QByteArray* out, qint64 n) {
  // A file may shrink or grow while it is read: what is there is read.
  const qsizetype old = out->size();
  out->resize(old + qsizetype(std::max<qint64>(0, std::min(n, size_ - read_))));
  qsizetype got = old;
  while (got < out->size()) {
    const long r = ReadFd(fd_, out->data() + got, size_t(out->size() - got));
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
  qint64 size = 0;
  const int fd = OpenRegularFd(path, &size, error);
  if (fd < 0) return false;
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    CloseFd(fd);
    if (error) *error = InfError{path, 0, file.errorString()};
    return false;
  }
  return true;
}

}  // namespace install
