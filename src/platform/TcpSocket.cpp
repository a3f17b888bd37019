/*
 * Implements the bounded TCP client: every wait becomes a poll on the socket plus, when set, the
 * cut descriptor, with deadlines on the steady clock. Connect resolves, opens a non-blocking
 * socket and waits for it to become writable. WriteAll and ReadSome loop on send and receive,
 * polling only when the kernel says it would block. Hard errors are kept in broken_ so that later
 * calls repeat them, while time-outs and cuts leave the socket usable.
 */
#include "platform/TcpSocket.h"

#ifdef __linux__
#include <linux/sockios.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#endif

#include <QByteArray>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include "platform/NameLookUp.h"
#include "platform/SocketApi.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// Negative bounds count as zero: the deadline is now, and waits end at once.
Clock::time_point DeadlineIn(int ms) { return Clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms); }

int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  // Clamped at zero, because a negative value would make poll wait without bound.
  return left > 0 ? int(left) : 0;
}

// Waits on one descriptor and, when given (>= 0), a cut descriptor: 1 when
// fd is ready, 0 when the time ran out, -1 with errno set on an error
// (ECANCELED when the cut descriptor became readable).
int PollOne(int fd, short events, Clock::time_point deadline, int cutFd) {
  sock::PollFd fds[2] = {{fd, events, 0}, {cutFd, POLLIN, 0}};
  const int r = sock::Poll(fds, cutFd >= 0 ? 2 : 1, RemainingMs(deadline));
  // The cut is checked first: when both descriptors are ready at once, the call counts as
  // cancelled.
  if (r > 0 && cutFd >= 0 && fds[1].revents != 0) {
    errno = ECANCELED;
    return -1;
  }
  if (r < 0) errno = sock::LastError();
  return r > 0 ? 1 : r;
}

// Whether the cut descriptor is readable right now.
bool IsCut(int cutFd) {
  if (cutFd < 0) return false;
  sock::PollFd p{cutFd, POLLIN, 0};
  // A zero timeout makes this a look only; a poll error counts as not cut.
  return sock::Poll(&p, 1, 0) > 0;
}

}  // namespace

bool ResolveIPv4(const QString& host, sockaddr_in& out, int timeoutMs) {
  const QByteArray name = host.trimmed().toUtf8();
  // An embedded NUL would cut the name short for the resolver's C string, so such names fail here.
  if (name.isEmpty() || name.contains('\0')) return false;
  return LookUpName(name, out, timeoutMs);
}

// The other socket keeps its cut descriptor but loses the connection and its errors, so its
// destructor closes nothing.
TcpSocket::TcpSocket(TcpSocket&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      cutFd_(other.cutFd_),
      error_(other.error_.exchange(0)),
      broken_(other.broken_.exchange(0)) {}

TcpSocket& TcpSocket::operator=(TcpSocket&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    cutFd_ = other.cutFd_;
    error_ = other.error_.exchange(0);
    broken_ = other.broken_.exchange(0);
  }
  return *this;
}

bool TcpSocket::Connect(const QString& host, uint16_t port, int timeoutMs) {
  Close();
  error_ = 0;
  broken_ = 0;
  // Fixed before the look-up, so the connect wait gets only what the look-up left of timeoutMs.
  const auto deadline = DeadlineIn(timeoutMs);
  if (IsCut(cutFd_)) {
    error_ = ECANCELED;
    return false;
  }
  sockaddr_in addr{};
  if (!ResolveIPv4(host, addr, timeoutMs)) {
    // The look-up itself is not cut; a failure while the cut descriptor turned readable is still
    // reported as a cancel.
    error_ = IsCut(cutFd_) ? ECANCELED : EHOSTUNREACH;
    return false;
  }
  addr.sin_port = htons(port);
  const int fd = sock::Open(AF_INET, SOCK_STREAM);
  if (fd < 0) {
    error_ = sock::LastError();
    return false;
  }
  int err = 0;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    err = sock::LastError();
    // Winsock says "would block" where Linux says "in progress".
    if (err == EINPROGRESS || err == EINTR || err == EWOULDBLOCK) {
      const int r = PollOne(fd, POLLOUT, deadline, cutFd_);
      // Writable means the attempt ended either way, and SO_ERROR tells which, 0 on success. No
      // answer by the deadline becomes ETIMEDOUT, and a cut leaves ECANCELED from PollOne.
      err = r == 0 ? ETIMEDOUT : r < 0 ? errno : sock::PendingError(fd);
    }
  }
  if (err != 0) {
    sock::Close(fd);
    error_ = err;
    return false;
  }
  // The option's result is not checked; the connection works without it.
  sock::SetOption(fd, IPPROTO_TCP, TCP_NODELAY, 1);
  fd_ = fd;
  return true;
}

TcpSocket::Io TcpSocket::WriteAll(const void* data, size_t len, int timeoutMs, size_t* written) {
  size_t done = 0;
  struct Report {
    size_t* to;
    const size_t& done;
    // Runs on every return path, so written reports 0 for the early failures and the bytes sent
    // before a time-out or an error.
    ~Report() {
      if (to) *to = done;
    }
  } report{written, done};
  if (fd_ < 0) {
    error_ = ENOTCONN;
    return Io::Failed;
  }
  if (const int err = broken_) {
    error_ = err;
    return Io::Failed;
  }
  const auto deadline = DeadlineIn(timeoutMs);
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (done < len) {
    const long n = sock::Send(fd_, bytes + done, len - done);
    const int err = n < 0 ? sock::LastError() : 0;
    if (n > 0) {
      done += size_t(n);
      continue;
    }
    if (n < 0 && err == EINTR) continue;
    if (n < 0 && (err == EAGAIN || err == EWOULDBLOCK)) {
      const int r = PollOne(fd_, POLLOUT, deadline, cutFd_);
      // A time-out leaves error_ and broken_ as they were, so the caller may go on from where
      // written says.
      if (r == 0) return Io::TimedOut;
      if (r < 0) {
        error_ = errno;
        return Io::Failed;
      }
      continue;
    }
    // A send that returns 0 with bytes left counts as EPIPE. Either way the error is kept in
    // broken_ for later calls, unlike a cut or a poll failure above.
    error_ = broken_ = n < 0 ? err : EPIPE;
    return Io::Failed;
  }
  return Io::Done;
}

TcpSocket::Io TcpSocket::ReadSome(void* buf, size_t cap, size_t& got, int timeoutMs) {
  got = 0;
  if (fd_ < 0) {
    error_ = ENOTCONN;
    return Io::Failed;
  }
  if (const int err = broken_) {
    error_ = err;
    return Io::Failed;
  }
  const auto deadline = DeadlineIn(timeoutMs);
  for (;;) {
    const long n = sock::Recv(fd_, buf, cap);
    if (n > 0) {
      got = size_t(n);
      return Io::Done;
    }
    // With cap 0, a return of 0 is just the empty read asked for; otherwise it is the peer's
    // orderly end.
    if (n == 0) return cap == 0 ? Io::Done : Io::Closed;
    const int err = sock::LastError();
    if (err == EINTR) continue;
    if (err != EAGAIN && err != EWOULDBLOCK) {
      error_ = broken_ = err;
      return Io::Failed;
    }
    // With timeoutMs 0 this returns after one attempt, without a poll.
    if (RemainingMs(deadline) == 0) return Io::TimedOut;
    const int r = PollOne(fd_, POLLIN, deadline, cutFd_);
    if (r == 0) return Io::TimedOut;
    if (r < 0) {
      error_ = errno;
      return Io::Failed;
    }
  }
}

TcpSocket::Wake TcpSocket::WaitReadable(int wakeFd, int timeoutMs) const {
  if (fd_ < 0) return Wake::Failed;
  // Watches wakeFd, not the cut descriptor, and hands the timeout to poll unchanged, so -1 waits
  // without bound.
  sock::PollFd fds[2] = {{fd_, POLLIN, 0}, {wakeFd, POLLIN, 0}};
  const size_t n = wakeFd >= 0 ? 2 : 1;
  const int r = sock::Poll(fds, n, timeoutMs);
  if (r < 0) return Wake::Failed;
  if (r == 0) return Wake::TimedOut;
  // When both are ready, the wake wins.
  if (n == 2 && fds[1].revents != 0) return Wake::Woken;
  return Wake::Readable;  // data, the end of the stream or an error: the read tells which
}

bool TcpSocket::HasPendingData() const {
  if (fd_ < 0) return false;
  uint8_t byte;
  // A peek leaves the byte for the next read; an error or the end of the stream gives false and is
  // not recorded in broken_.
  return sock::Recv(fd_, &byte, 1, true) > 0;
}

void TcpSocket::Shutdown() {
#ifdef _WIN32
  if (fd_ >= 0) ::shutdown(SOCKET(fd_), SD_BOTH);
#else
  if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
#endif
}

void TcpSocket::ShutdownWrite() {
#ifdef _WIN32
  if (fd_ >= 0) ::shutdown(SOCKET(fd_), SD_SEND);
#else
  if (fd_ >= 0) ::shutdown(fd_, SHUT_WR);
#endif
}

long TcpSocket::UnacknowledgedBytes() const {
#ifdef __linux__
  int queued = 0;
  // SIOCOUTQ counts the bytes still held in the send queue; a failed ioctl is reported as -1, like
  // an unknown count.
  if (fd_ < 0 || ::ioctl(fd_, SIOCOUTQ, &queued) != 0) return -1;
  return queued;
#else
  // Winsock does not say how much of the stream the peer has acknowledged.
  return -1;
#endif
}

void TcpSocket::Close() {
  if (fd_ >= 0) {
    sock::Close(fd_);
    // Set to -1 so that a second Close or the destructor does not close the number again; error_
    // stays for ErrorText.
    fd_ = -1;
  }
}

QString TcpSocket::ErrorText() const { return sock::ErrorText(error_); }

}  // namespace platform
