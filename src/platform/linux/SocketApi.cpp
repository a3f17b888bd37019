/*
 * The Linux side of the socket helpers, as thin calls over POSIX sockets. Every socket opens
 * close-on-exec and non-blocking, and Send and Recv never wait.
 */
#include "platform/SocketApi.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace platform::sock {

// No library start-up is needed here.
void EnsureStarted() {}

int Open(int domain, int type, int protocol) { return ::socket(domain, type | SOCK_CLOEXEC | SOCK_NONBLOCK, protocol); }

void Close(int fd) {
  if (fd >= 0) ::close(fd);
}

int LastError() { return errno; }

int Poll(PollFd* fds, size_t n, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  // A negative timeout waits without end. Otherwise a fixed deadline makes each retry after EINTR
  // wait only the rest: a 1000 ms bound interrupted at 300 ms waits about 700 more.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  for (;;) {
    int wait = -1;
    if (timeoutMs >= 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      wait = left > 0 ? int(left) : 0;
    }
    const int r = ::poll(fds, nfds_t(n), wait);
    if (r >= 0 || errno != EINTR) return r;
  }
}

// MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error rather than a SIGPIPE.
long Send(int fd, const void* data, size_t len) { return ::send(fd, data, len, MSG_NOSIGNAL | MSG_DONTWAIT); }

long Recv(int fd, void* buf, size_t cap, bool peek) {
  return ::recv(fd, buf, cap, MSG_DONTWAIT | (peek ? MSG_PEEK : 0));
}

int SetOption(int fd, int level, int name, int value) { return ::setsockopt(fd, level, name, &value, sizeof value); }

int PendingError(int fd) {
  int err = 0;
  socklen_t n = sizeof err;
  // The result is getsockopt's own errno if the query fails, otherwise the socket's pending error,
  // which is 0 when there is none.
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &n) != 0) return errno;
  return err;
}

QString ErrorText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

}  // namespace platform::sock
