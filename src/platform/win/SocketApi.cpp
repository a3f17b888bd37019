/*
 * Gives the rest of the tool a POSIX-like socket layer over Winsock. Sockets are plain ints,
 * opened non-blocking, waited on with a poll-style call built on select(), and their errors come
 * out as errno values. Winsock is started once, on the first Open. Error codes go through one
 * table in both directions, so a code from LastError or PendingError can be handed back to
 * ErrorText for the system's words.
 */
#include "platform/SocketApi.h"

#include <windows.h>

#include <cerrno>
#include <chrono>
#include <mutex>

#include "platform/SystemError.h"

namespace platform::sock {
namespace {

// Winsock's codes and the errno values the rest of the tool compares with.
struct ErrorPair {
  int wsa;
  int posix;
};
// Searched from the top in both directions, so the first pair holding a code decides its mapping.
constexpr ErrorPair kErrors[] = {
    {WSAEWOULDBLOCK, EWOULDBLOCK},
    {WSAEINPROGRESS, EINPROGRESS},
    {WSAEALREADY, EALREADY},
    {WSAEINTR, EINTR},
    {WSAECONNREFUSED, ECONNREFUSED},
    {WSAETIMEDOUT, ETIMEDOUT},
    {WSAECONNRESET, ECONNRESET},
    {WSAECONNABORTED, ECONNABORTED},
    {WSAENETUNREACH, ENETUNREACH},
    {WSAEHOSTUNREACH, EHOSTUNREACH},
    {WSAENETDOWN, ENETDOWN},
    {WSAENOTCONN, ENOTCONN},
    {WSAESHUTDOWN, EPIPE},
    {WSAEADDRINUSE, EADDRINUSE},
    {WSAEADDRNOTAVAIL, EADDRNOTAVAIL},
    {WSAEACCES, EACCES},
    {WSAEINVAL, EINVAL},
    {WSAEMFILE, EMFILE},
    {WSAENOBUFS, ENOBUFS},
    {WSAEAFNOSUPPORT, EAFNOSUPPORT},
    {WSAEMSGSIZE, EMSGSIZE},
    {WSAENOTSOCK, ENOTSOCK},
    {WSAEISCONN, EISCONN},
    {WSAENETRESET, ENETRESET},
    {WSAEPROTONOSUPPORT, EPROTONOSUPPORT},
    // Not Winsock's, but the system's words for a wait the user ended.
    {ERROR_CANCELLED, ECANCELED},
};

int ToPosix(int wsa) {
  for (const ErrorPair& e : kErrors)
    if (e.wsa == wsa) return e.posix;
  // Codes missing from the table pass through unchanged both ways, so ToWsa(ToPosix(x)) gives x
  // back. For example, WSAECONNREFUSED becomes ECONNREFUSED and turns back into WSAECONNREFUSED
  // for FormatMessage.
  return wsa;  // a code of Winsock's own: ErrorText still finds its words
}

int ToWsa(int posix) {
  for (const ErrorPair& e : kErrors)
    if (e.posix == posix) return e.wsa;
  return posix;
}

}  // namespace

void EnsureStarted() {
  static std::once_flag once;
  // Later calls return at once, after the first call's startup has finished, whichever thread
  // makes them.
  std::call_once(once, [] {
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
  });
}

int Open(int domain, int type, int protocol) {
  EnsureStarted();
  const SOCKET s = ::WSASocketW(domain, type, protocol, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  if (s == INVALID_SOCKET) return -1;
  u_long nonBlocking = 1;
  if (::ioctlsocket(s, FIONBIO, &nonBlocking) != 0) {
    // closesocket may overwrite the thread's Winsock error, so the ioctlsocket error is saved and
    // put back for LastError to report.
    const int err = ::WSAGetLastError();
    ::closesocket(s);
    ::WSASetLastError(err);
    return -1;
  }
  return int(s);
}

void Close(int fd) {
  if (fd >= 0) ::closesocket(SOCKET(fd));
}

int LastError() { return ToPosix(::WSAGetLastError()); }

// select() rather than WSAPoll: WSAPoll does not report a refused
// non-blocking connect on older Windows, select() does (as an exception).
int Poll(PollFd* fds, size_t n, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  // Each round of the loop waits only for the time left until this deadline, so a select()
  // interrupted by WSAEINTR does not stretch the wait beyond it.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  for (;;) {
    fd_set readable, writable, failed;
    FD_ZERO(&readable);
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    for (size_t i = 0; i < n; ++i) {
      // revents is cleared for every entry, including skipped ones, so an entry with a negative fd
      // always comes back as 0.
      fds[i].revents = 0;
      if (fds[i].fd < 0) continue;
      const SOCKET s = SOCKET(fds[i].fd);
      if (fds[i].events & POLLIN) FD_SET(s, &readable);
      if (fds[i].events & POLLOUT) FD_SET(s, &writable);
      // Every socket is put in the exception set whatever it asked for, so a refused connect shows
      // up as POLLERR.
      FD_SET(s, &failed);
    }
    timeval tv{};
    timeval* wait = nullptr;
    if (timeoutMs >= 0) {
      // For example, 1500 ms left gives tv_sec 1 and tv_usec 500000. A negative timeout leaves
      // wait null, so select() blocks until a socket is ready.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      const long ms = left > 0 ? long(left) : 0;
      tv.tv_sec = ms / 1000;
      tv.tv_usec = (ms % 1000) * 1000;
      wait = &tv;
    }
    // select() with no socket at all is an error on Windows: sleep instead.
    bool any = false;
    for (size_t i = 0; i < n; ++i) any = any || fds[i].fd >= 0;
    if (!any) {
      ::Sleep(wait ? DWORD(tv.tv_sec * 1000 + tv.tv_usec / 1000) : INFINITE);
      return 0;
    }
    const int r = ::select(0, &readable, &writable, &failed, wait);
    if (r < 0) {
      if (::WSAGetLastError() == WSAEINTR) continue;
      return -1;
    }
    int ready = 0;
    for (size_t i = 0; i < n; ++i) {
      if (fds[i].fd < 0) continue;
      const SOCKET s = SOCKET(fds[i].fd);
      if (FD_ISSET(s, &readable)) fds[i].revents |= POLLIN;
      if (FD_ISSET(s, &writable)) fds[i].revents |= POLLOUT;
      if (FD_ISSET(s, &failed)) fds[i].revents |= POLLERR;
      if (fds[i].revents) ++ready;
    }
    return ready;
  }
}

long Send(int fd, const void* data, size_t len) {
  // Winsock takes an int length, so a larger buffer is sent only in part. The caller sees the
  // smaller count and sends the rest.
  const int n = len > size_t(INT32_MAX) ? INT32_MAX : int(len);
  return ::send(SOCKET(fd), static_cast<const char*>(data), n, 0);
}

long Recv(int fd, void* buf, size_t cap, bool peek) {
  const int n = cap > size_t(INT32_MAX) ? INT32_MAX : int(cap);
  // Like send, this returns SOCKET_ERROR (-1) on failure, and the reason comes from LastError.
  return ::recv(SOCKET(fd), static_cast<char*>(buf), n, peek ? MSG_PEEK : 0);
}

int SetOption(int fd, int level, int name, int value) {
  return ::setsockopt(SOCKET(fd), level, name, reinterpret_cast<const char*>(&value), sizeof value);
}

int PendingError(int fd) {
  int err = 0;
  int n = sizeof err;
  // SO_ERROR holds the outcome of a non-blocking connect. Success is 0, which is not in the table
  // and stays 0.
  if (::getsockopt(SOCKET(fd), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err), &n) != 0) return LastError();
  return ToPosix(err);
}

QString ErrorText(int err) { return SystemErrorText(DWORD(ToWsa(err))); }

}  // namespace platform::sock
