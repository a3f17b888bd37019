#include "platform/Wakeup.h"

#ifndef _WIN32
#include <sys/eventfd.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdint>
#include <stdexcept>

#include "platform/SocketApi.h"

namespace platform {

#ifdef _WIN32

Wakeup::Wakeup() {
  fd_ = sock::Open(AF_INET, SOCK_DGRAM);
  if (fd_ < 0) throw std::runtime_error("cannot make a wake-up socket");
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int n = sizeof a;
  if (::bind(SOCKET(fd_), reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
      ::getsockname(SOCKET(fd_), reinterpret_cast<sockaddr *>(&a), &n) != 0 ||
      ::connect(SOCKET(fd_), reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
    sock::Close(fd_);
    throw std::runtime_error("cannot make a wake-up socket");
  }
  // Set by every datagram that arrives; select() and WSAPoll still see the
  // socket as before.
  event_ = ::WSACreateEvent();
  if (event_ == WSA_INVALID_EVENT || ::WSAEventSelect(SOCKET(fd_), event_, FD_READ) != 0) {
    if (event_ != WSA_INVALID_EVENT) ::WSACloseEvent(event_);
    sock::Close(fd_);
    throw std::runtime_error("cannot make a wake-up event");
  }
}

Wakeup::~Wakeup() {
  sock::Close(fd_);
  ::WSACloseEvent(event_);
}

void Wakeup::Signal() {
  // A full receive queue already wakes the loop: a datagram that does not
  // fit is not needed.
  const char one = 1;
  sock::Send(fd_, &one, 1);
}

void Wakeup::Clear() {
  // Every Signal() is a datagram of its own: all of them go. The event is
  // reset first: the last, failing recv() lets the next datagram set it.
  ::WSAResetEvent(event_);
  char buf[64];
  while (sock::Recv(fd_, buf, sizeof buf) >= 0) {
  }
}

#else

Wakeup::Wakeup() {
  fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd_ < 0) throw std::runtime_error("cannot make an eventfd");
}

Wakeup::~Wakeup() { ::close(fd_); }

void Wakeup::Signal() {
  const uint64_t one = 1;
  while (::write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void Wakeup::Clear() {
  uint64_t count = 0;
  while (::read(fd_, &count, sizeof count) < 0 && errno == EINTR) {
  }
}

#endif

}  // namespace platform
