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

namespace links {

namespace {

// The context this file's texts are translated in.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(UsbComm)
};

}  // namespace

namespace {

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

UsbDevicePort::UsbDevicePort(UsbPaths paths, QObject *parent) : QObject(parent), helper_(std::move(paths)) {}

UsbDevicePort::~UsbDevicePort() { StopComm(); }

void UsbDevicePort::FindPrinter() {
  std::vector<UsbDevicePath> list;
  const QString pattern = QStringLiteral("vid_") + info_.VID + QStringLiteral("&pid_") + info_.PID;
  try {
    if (fixedNode_.isEmpty()) {
      helper_.SearchDevice(list);
    } else if (QFileInfo::exists(fixedNode_)) {
      list.push_back({pattern, fixedNode_});
    }
    info_.printerFound = false;
    for (const UsbDevicePath &device : list) {
      if (device.ids != pattern) continue;
      info_.PrintAddr = device.node;
      info_.printerFound = true;
      if (AutoConn && !Opened()) StartComm();
      break;
    }
  } catch (...) {
    if (!info_.printerFound && Opened()) StopComm();
    throw;
  }
  if (!info_.printerFound && Opened()) StopComm();
}

void UsbDevicePort::StartComm() {
  if (!info_.printerFound) return;
  if (fd_ >= 0) throw UsbPortError(Tr::tr("This serial port already opened"));

  const QByteArray path = QFile::encodeName(info_.PrintAddr);
  int fd = path.isEmpty() ? -1 : ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  const int openError = errno;
  struct stat st {};
  if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode))) {
    ::close(fd);
    throw UsbPortError(UsbOpenFailureText(info_.PrintAddr, 0));
  }
  if (fd < 0) throw UsbPortError(UsbOpenFailureText(info_.PrintAddr, path.isEmpty() ? ENOENT : openError));
  MakeRaw(fd);

  const int stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (stopFd < 0) {
    ::close(fd);
    throw UsbPortError(Tr::tr("Unable to create event"));
  }
  readerEnded_ = false;
  try {
    readThread_ = std::thread(&UsbDevicePort::ReadLoop, this, fd, stopFd);
  } catch (const std::system_error &) {
    ::close(stopFd);
    ::close(fd);
    throw UsbPortError(Tr::tr("Unable to create read thread"));
  }
  fd_ = fd;
  stopFd_ = stopFd;
}

void UsbDevicePort::StopComm() {
  if (fd_ < 0) return;
  CloseReadThread();
  ::close(stopFd_);
  ::close(fd_);
  stopFd_ = -1;
  fd_ = -1;
}

void UsbDevicePort::CloseReadThread() {
  if (!readThread_.joinable()) return;
  // The reader never waits for this thread, so the join cannot deadlock.
  const uint64_t one = 1;
  while (::write(stopFd_, &one, sizeof one) < 0 && errno == EINTR) {
  }
  readThread_.join();
}

int UsbDevicePort::WriteData(const uint8_t *wbuf, int wlen) {
  if (fd_ < 0 || wlen <= 0) return 0;
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(kWriteWaitMs);
  int done = 0;
  while (done < wlen) {
    const ssize_t n = ::write(fd_, wbuf + done, size_t(wlen - done));
    if (n > 0) {
      done += int(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) break;  // EIO: the device has gone
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd p{fd_, POLLOUT, 0};
    if (::poll(&p, 1, int(left)) < 0 && errno != EINTR) break;
    if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) break;
  }
  return done;
}

void UsbDevicePort::ReadLoop(int fd, int stopFd) {
  uint8_t buffer[INPUTBUFFERSIZE];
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
      // Each chunk travels as its own copy, in order.
      if (OnReceiveOnReaderThread)
        OnReceiveOnReaderThread(buffer, std::size_t(n));
      else
        chunks_.Push(QByteArray(reinterpret_cast<const char *>(buffer), int(n)));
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

void UsbDevicePort::ReceiveData(const QByteArray &chunk) {
  if (OnReceiveData) {
    OnReceiveData(this, reinterpret_cast<const uint8_t *>(chunk.constData()), uint16_t(chunk.size()));
  }
}

}  // namespace links
