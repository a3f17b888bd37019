#include "util/HandOff.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <sys/eventfd.h>
#include <unistd.h>
#endif

#include <QCoreApplication>
#include <cerrno>
#include <cstdint>

#include "util/ErrorReport.h"

namespace util {

namespace {

// The context this file's texts are translated in.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(HandOff)
};

}  // namespace

#ifdef _WIN32

// Windows watches sockets only (QSocketNotifier, select): the counter is a
// loopback datagram socket connected to itself. Each signal is a datagram;
// a full queue fails the send, with a wake-up pending anyway.
WakeCounter::WakeCounter() {
  static const bool started = [] {
    WSADATA data;
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  SOCKET s = started ? ::WSASocketW(AF_INET, SOCK_DGRAM, 0, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT) : INVALID_SOCKET;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int n = sizeof a;
  u_long nonBlocking = 1;
  if (s != INVALID_SOCKET &&
      (::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
       ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &n) != 0 ||
       ::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::ioctlsocket(s, FIONBIO, &nonBlocking) != 0)) {
    ::closesocket(s);
    s = INVALID_SOCKET;
  }
  if (s == INVALID_SOCKET) throw AppError(Tr::tr("Unable to create event"));
  fd_ = int(s);
}

WakeCounter::~WakeCounter() {
  if (fd_ >= 0) ::closesocket(SOCKET(fd_));
}

void WakeCounter::Signal() {
  const char one = 1;
  ::send(SOCKET(fd_), &one, 1, 0);
}

void WakeCounter::Reset() {
  char buf[64];
  while (::recv(SOCKET(fd_), buf, sizeof buf, 0) > 0) {
  }
}

#else

WakeCounter::WakeCounter() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (fd_ < 0) throw AppError(Tr::tr("Unable to create event"));
}

WakeCounter::~WakeCounter() {
  if (fd_ >= 0) ::close(fd_);
}

void WakeCounter::Signal() {
  const uint64_t one = 1;
  // EAGAIN only when the count is at its maximum: a wake-up is pending anyway.
  while (::write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void WakeCounter::Reset() {
  uint64_t count = 0;
  while (::read(fd_, &count, sizeof count) < 0 && errno == EINTR) {
  }
}

#endif

}  // namespace util
