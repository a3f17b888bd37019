#include "links/net/NetLink.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cstring>

#include "util/ErrorReport.h"
#include "util/MsgDlg.h"

namespace links {
namespace {

using Clock = std::chrono::steady_clock;

const QString& CannotConnectText() {
  static const QString text = QStringLiteral(
      "The print server you want to connect to cannot be connected or is not in the same network segment, "
      "please check and try again");
  return text;
}

QString ErrnoText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? int(left) : 0;
}

// Waits for events on fd until the deadline; false when the time ran out.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    const int r = ::poll(&p, 1, RemainingMs(deadline));
    if (r > 0) return true;
    if (r == 0) return false;
    if (errno != EINTR) return false;
  }
}

bool LookUp(const QByteArray& name, int flags, sockaddr_in& out) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = flags;
  addrinfo* list = nullptr;
  if (::getaddrinfo(name.constData(), nullptr, &hints, &list) != 0 || !list) return false;
  std::memcpy(&out, list->ai_addr, sizeof out);
  ::freeaddrinfo(list);
  return true;
}

// Addresses resolve at once. A host name may wait on a name server that
// never answers: the look-up runs on a thread of its own and the caller
// waits for it no longer than timeoutMs (a late answer is dropped).
bool Resolve(const QString& host, sockaddr_in& out, int timeoutMs) {
  const QByteArray name = host.trimmed().toUtf8();
  if (name.isEmpty() || name.contains('\0')) return false;
  if (LookUp(name, AI_NUMERICHOST, out)) return true;
  struct Pending {
    std::mutex m;
    std::condition_variable done;
    bool finished = false;
    bool ok = false;
    sockaddr_in addr{};
  };
  auto pending = std::make_shared<Pending>();
  std::thread([pending, name] {
    sockaddr_in addr{};
    const bool ok = LookUp(name, 0, addr);
    std::lock_guard<std::mutex> lock(pending->m);
    pending->ok = ok;
    pending->addr = addr;
    pending->finished = true;
    pending->done.notify_all();
  }).detach();
  std::unique_lock<std::mutex> lock(pending->m);
  if (!pending->done.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return pending->finished; }))
    return false;
  out = pending->addr;
  return pending->ok;
}

// A blocking socket connected within the bound, or -1.
int ConnectBounded(const sockaddr_in& addr, int timeoutMs) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  if (rc != 0 && errno == EINPROGRESS) {
    int err = ETIMEDOUT;
    if (WaitFor(fd, POLLOUT, deadline)) {
      socklen_t n = sizeof err;
      if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &n) != 0) err = errno;
    }
    rc = err == 0 ? 0 : -1;
  }
  if (rc != 0) {
    ::close(fd);
    return -1;
  }
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

[[noreturn]] void TooLong(uint32_t capacity) {
  throw SFunc::AppError(QStringLiteral("The print server's reply is too long (the tool takes at most %1 bytes)")
                            .arg(capacity));
}

}  // namespace

NetLink::NetLink(std::function<QString()> host) : host_(std::move(host)) {}

NetLink::~NetLink() { CloseNet(); }

bool NetLink::OpenNet() {
  CloseNet();
  sockaddr_in addr{};
  const QString host = host_ ? host_() : QString();
  if (Resolve(host, addr, kConnectTimeoutMs)) {
    addr.sin_port = htons(kPort);
    fd_ = ConnectBounded(addr, kConnectTimeoutMs);
  }
  if (fd_ < 0) {
    SFunc::MSGDLG(SFunc::kMsgWarning, QString(), CannotConnectText());
    return false;
  }
  return true;
}

bool NetLink::WriteNet(const uint8_t* frame, int len) {
  if (fd_ < 0) throw SFunc::AppError(QStringLiteral("Not connected to the print server"));
  const auto deadline = Clock::now() + std::chrono::milliseconds(kWriteTimeoutMs);
  // One send carries the whole frame; the loop only covers the rare short write.
  for (int done = 0; done < len;) {
    const ssize_t n = ::send(fd_, frame + done, std::size_t(len - done), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      done += int(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!WaitFor(fd_, POLLOUT, deadline)) {
        throw SFunc::AppError(QStringLiteral("Sending to the print server timed out"));
      }
    } else {
      throw SFunc::AppError(QStringLiteral("Sending to the print server failed: %1").arg(ErrnoText(errno)));
    }
  }
  return true;
}

bool NetLink::ReadNet(uint8_t* buf, uint32_t capacity, uint32_t& len) {
  len = 0;
  if (fd_ < 0) throw SFunc::AppError(QStringLiteral("Not connected to the print server"));
  const auto deadline = Clock::now() + std::chrono::milliseconds(kReadTimeoutMs);
  while (len < capacity && WaitFor(fd_, POLLIN, deadline)) {
    const ssize_t n = ::recv(fd_, buf + len, capacity - len, MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (n <= 0) {
      if (len > 0) break;  // the peer ended after (part of) its reply: keep what came
      if (n == 0) throw SFunc::AppError(QStringLiteral("The print server closed the connection without answering"));
      throw SFunc::AppError(QStringLiteral("Reading from the print server failed: %1").arg(ErrnoText(errno)));
    }
    len += uint32_t(n);
    // Not a frame: taken as the first read brings it.
    if (buf[0] != 0x55 || (len >= 2 && buf[1] != 0xAA)) break;
    if (len < 8) continue;
    const uint32_t frameLen = 8u + uint32_t(buf[2] | (buf[3] << 8));
    if (frameLen > capacity) TooLong(capacity);
    if (len >= frameLen) break;
  }
  if (len == capacity) {
    // A full buffer: anything still waiting would not have fit.
    uint8_t more;
    if (::recv(fd_, &more, 1, MSG_PEEK | MSG_DONTWAIT) > 0) TooLong(capacity);
  }
  return true;
}

bool NetLink::CloseNet() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  return true;
}

}  // namespace links
