#include "install/QueueNameReservation.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QUrl>
#include <cerrno>
#include <cstdint>
#include <vector>

namespace install {

namespace {

// Reservations are a handful of lines; a bigger file is someone else's junk.
constexpr qsizetype kMaxFileBytes = 64 * 1024;
// Dropping our line waits less: a reservation left behind only makes the
// next install of that name take a suffix, until this process ends.
constexpr int kReleaseWaitMs = 5'000;

int OpenLockFile(const QString &path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
  // Another user's install uses it too; fails harmlessly when not ours.
  if (fd >= 0) (void)::fchmod(fd, 0666);
  return fd;
}

// One try at the lock file's lock.
std::function<QueueNameReservation::Try()> TryLock(int fd) {
  return [fd] {
    for (;;) {
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return QueueNameReservation::Try::Held;
      if (errno == EINTR) continue;
      return errno == EWOULDBLOCK ? QueueNameReservation::Try::Taken : QueueNameReservation::Try::Unusable;
    }
  };
}

// Runs a positioned read or write until size bytes are through, the call
// fails or it moves nothing; returns how many went through.
template <class Io>
qsizetype Through(qsizetype size, Io io) {
  qsizetype done = 0;
  while (done < size) {
    const ssize_t n = io(done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

struct Line {
  qint64 pid = 0;
  QString name;
};

bool Alive(qint64 pid) { return pid > 0 && pid <= INT32_MAX && (::kill(pid_t(pid), 0) == 0 || errno == EPERM); }

// The lines of processes still running; anything unreadable is dropped.
std::vector<Line> ReadLines(int fd) {
  QByteArray bytes(kMaxFileBytes, Qt::Uninitialized);
  bytes.truncate(Through(bytes.size(), [&](qsizetype at) {
    return ::pread(fd, bytes.data() + at, size_t(bytes.size() - at), off_t(at));
  }));
  std::vector<Line> lines;
  for (const QByteArray &text : bytes.split('\n')) {
    const qsizetype space = text.indexOf(' ');
    if (space <= 0) continue;
    bool ok = false;
    Line line{text.left(space).toLongLong(&ok),
              QString::fromUtf8(QByteArray::fromPercentEncoding(text.mid(space + 1)))};
    if (ok && !line.name.isEmpty() && Alive(line.pid)) lines.push_back(std::move(line));
  }
  return lines;
}

void WriteLines(int fd, const std::vector<Line> &lines) {
  QByteArray bytes;
  for (const Line &l : lines) bytes += QByteArray::number(l.pid) + ' ' + QUrl::toPercentEncoding(l.name) + '\n';
  if (::ftruncate(fd, 0) != 0) return;
  Through(bytes.size(),
          [&](qsizetype at) { return ::pwrite(fd, bytes.constData() + at, size_t(bytes.size() - at), off_t(at)); });
}

}  // namespace

QueueNameReservation::QueueNameReservation(const QString &lockPath,
                                           const std::function<QString(const QStringList &)> &pick,
                                           const platform::Cancellation &cancel,
                                           const std::function<void(bool)> &waiting)
    : lockPath_(lockPath) {
  const int fd = OpenLockFile(lockPath);
  const Lock lock = fd >= 0 ? WaitForLock(TryLock(fd), kLockWaitMs, cancel, waiting) : Lock::Unusable;
  if (Stopped(lock)) {
    ::close(fd);
    return;
  }
  std::vector<Line> lines = lock == Lock::Held ? ReadLines(fd) : std::vector<Line>{};
  QStringList reserved;
  for (const Line &l : lines) reserved << l.name;
  Pick(pick, reserved);
  if (lock == Lock::Held) {
    if (!name_.isEmpty()) {
      lines.push_back({qint64(::getpid()), name_});
      written_ = true;
    }
    // Written back in any case: the lines of ended installs go.
    WriteLines(fd, lines);
  }
  if (fd >= 0) ::close(fd);  // closing releases the lock
}

QueueNameReservation::~QueueNameReservation() {
  if (!written_) return;
  const int fd = OpenLockFile(lockPath_);
  if (fd < 0) return;
  if (WaitForLock(TryLock(fd), kReleaseWaitMs, platform::Cancellation::Never(), {}) == Lock::Held) {
    std::vector<Line> lines = ReadLines(fd);
    for (auto it = lines.begin(); it != lines.end(); ++it)
      if (it->pid == ::getpid() && it->name == name_) {
        lines.erase(it);
        break;
      }
    WriteLines(fd, lines);
  }
  ::close(fd);
}

QString QueueNameLockPath(const QString &server) {
  const QByteArray key = QCryptographicHash::hash(server.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
  return QStringLiteral("/tmp/.ruze3-queue-names-%1.lock").arg(QString::fromLatin1(key));
}

}  // namespace install
