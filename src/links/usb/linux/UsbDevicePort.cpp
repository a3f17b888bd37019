#include "links/usb/UsbDevicePort.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>
#include <vector>

namespace links {

namespace {

// The context this file's texts are translated in.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(UsbComm)
};

// A device that keeps reporting data but yields none (end of data on a node
// that is not a USB printer) would make the reader spin; after this many
// empty reads in a row it stops. A USB printer gives at most one empty read
// per zero-length packet.
constexpr int kMaxEmptyReadsInARow = 64;

// A device that is a terminal (a pseudo-terminal standing in for the box)
// must pass every byte through unchanged.
void MakeRaw(int fd) {
  if (!::isatty(fd)) return;
  termios t{};
  if (::tcgetattr(fd, &t) == 0) {
    ::cfmakeraw(&t);
    ::tcsetattr(fd, TCSANOW, &t);
  }
  ::tcflush(fd, TCIOFLUSH);
}

}  // namespace

QString UsbOpenFailureText(const QString &node, int error) {
  if (error == 0) return Tr::tr("Cannot open the print server's USB device %1: it is not a device.").arg(node);
  const QString reason = QString::fromLocal8Bit(std::strerror(error));
  if (error != EACCES && error != EPERM)
    return Tr::tr("Cannot open the print server's USB device %1: %2.").arg(node, reason);
  // The node's group is the one to join (lp or dialout on most systems).
  struct stat st {};
  const struct group *owner = ::stat(QFile::encodeName(node).constData(), &st) == 0 ? ::getgrgid(st.st_gid) : nullptr;
  if (!owner)
    return Tr::tr(
               "Cannot open the print server's USB device %1: %2. Ask the "
               "administrator for access to it.")
        .arg(node, reason);
  const QString group = QString::fromLocal8Bit(owner->gr_name);
  return Tr::tr(
             "Cannot open the print server's USB device %1: %2. It belongs "
             "to the group %3: add your user to "
             "it (sudo usermod -aG %3 $USER), then log out and in again.")
      .arg(node, reason, group);
}

bool UsbDevicePort::FixedNodePresent() const { return QFileInfo::exists(fixedNode_); }

bool UsbDevicePort::Open(QString &problem) {
  problem.clear();
  if (!found_) return false;
  if (fd_ >= 0) return true;

  const QByteArray path = QFile::encodeName(node_);
  int fd = path.isEmpty() ? -1 : ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  const int openError = errno;
  struct stat st {};
  if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode))) {
    ::close(fd);
    problem = UsbOpenFailureText(node_, 0);
    return false;
  }
  if (fd < 0) {
    problem = UsbOpenFailureText(node_, path.isEmpty() ? ENOENT : openError);
    return false;
  }
  MakeRaw(fd);

  const int stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (stopFd < 0) {
    ::close(fd);
    problem = Tr::tr("Unable to create event");
    return false;
  }
  readerEnded_ = false;
  try {
    reader_ = std::thread(&UsbDevicePort::ReadLoop, this, fd, stopFd);
  } catch (const std::system_error &) {
    ::close(stopFd);
    ::close(fd);
    problem = Tr::tr("Unable to create read thread");
    return false;
  }
  fd_ = fd;
  stopFd_ = stopFd;
  return true;
}

void UsbDevicePort::Close() {
  if (fd_ < 0) return;
  StopReader();
  ::close(stopFd_);
  ::close(fd_);
  stopFd_ = -1;
  fd_ = -1;
}

void UsbDevicePort::StopReader() {
  if (!reader_.joinable()) return;
  // The reader never waits for this thread, so the join cannot deadlock.
  const uint64_t one = 1;
  while (::write(stopFd_, &one, sizeof one) < 0 && errno == EINTR) {
  }
  reader_.join();
}

bool UsbDevicePort::IsOpen() const { return fd_ >= 0; }

bool UsbDevicePort::NodeExists() const { return !node_.isEmpty() && QFileInfo::exists(node_); }

UsbDevicePort::Io UsbDevicePort::Write(const QByteArray &bytes, const platform::Wakeup *cancel) {
  const int cancelFd = cancel ? cancel->Fd() : -1;
  if (fd_ < 0) return Io::Failed;
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(kWriteWaitMs);
  const auto *data = reinterpret_cast<const uint8_t *>(bytes.constData());
  const std::size_t length = std::size_t(bytes.size());
  std::size_t done = 0;
  while (done < length) {
    const ssize_t n = ::write(fd_, data + done, length - done);
    if (n > 0) {
      done += std::size_t(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return Io::Failed;  // EIO: the device has gone
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return Io::TimedOut;
    pollfd p[2] = {{fd_, POLLOUT, 0}, {cancelFd, POLLIN, 0}};
    if (::poll(p, cancelFd >= 0 ? 2 : 1, int(left)) < 0 && errno != EINTR) return Io::Failed;
    if (cancelFd >= 0 && (p[1].revents & POLLIN)) return Io::Cancelled;
    if (p[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return Io::Failed;
  }
  return Io::Done;
}

void UsbDevicePort::ReadLoop(int fd, int stopFd) {
  uint8_t buffer[kReadChunkBytes];
  int emptyReads = 0;
  for (;;) {
    pollfd fds[2] = {{stopFd, POLLIN, 0}, {fd, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents) break;
    const short ev = fds[1].revents;
    const bool hangup = ev & (POLLHUP | POLLERR | POLLNVAL);
    if (!(ev & POLLIN)) {
      if (hangup) break;
      continue;
    }
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      emptyReads = 0;
      if (receiver_) receiver_(buffer, std::size_t(n));
      continue;
    }
    if (n == 0) {
      if (hangup || ++emptyReads >= kMaxEmptyReadsInARow) break;
      continue;
    }
    if ((errno == EAGAIN || errno == EINTR) && !hangup) continue;
    break;  // EIO after the other side closed: unplugged
  }
  readerEnded_ = true;
}

}  // namespace links
