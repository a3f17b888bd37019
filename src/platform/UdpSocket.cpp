#include "platform/UdpSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

int UdpSocket::Bind(Family family, uint16_t port) {
  Close();
  const int domain = family == Family::IPv4 ? AF_INET : AF_INET6;
  const int fd = ::socket(domain, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return errno;
  // The spooler's backend listens for the same announcements while it looks
  // for a box: the port is shared, neither locks the other out.
  const int reuse = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  int rc = 0;
  if (family == Family::IPv4) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    rc = ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a);
  } else {
    // The IPv4 socket takes IPv4; this one only what comes over IPv6.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_port = htons(port);
    a.sin6_addr = in6addr_any;
    rc = ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a);
  }
  if (rc != 0) {
    const int err = errno;
    ::close(fd);
    return err;
  }
  fd_ = fd;
  return 0;
}

void UdpSocket::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

uint16_t UdpSocket::LocalPort() const {
  sockaddr_storage s{};
  socklen_t n = sizeof s;
  if (fd_ < 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&s), &n) != 0) return 0;
  if (s.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(s).sin_port);
  return ntohs(reinterpret_cast<const sockaddr_in6&>(s).sin6_port);
}

UdpSocket::Recv UdpSocket::Receive(char* buf, size_t cap, size_t& len, QString& sender) {
  sockaddr_storage from{};
  socklen_t fromLen = sizeof from;
  ssize_t n;
  do {
    // MSG_TRUNC: the datagram's whole length comes back even when it did
    // not fit, so that a cut datagram is never taken for a whole one.
    n = ::recvfrom(fd_, buf, cap, MSG_DONTWAIT | MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &fromLen);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? Recv::Nothing : Recv::Failed;
  if (size_t(n) > cap) return Recv::TooLarge;
  len = size_t(n);
  char text[INET6_ADDRSTRLEN] = {};
  if (from.ss_family == AF_INET) {
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(from).sin_addr, text, sizeof text);
  } else if (from.ss_family == AF_INET6) {
    const in6_addr& a6 = reinterpret_cast<const sockaddr_in6&>(from).sin6_addr;
    if (IN6_IS_ADDR_V4MAPPED(&a6)) {
      ::inet_ntop(AF_INET, a6.s6_addr + 12, text, sizeof text);
    } else {
      ::inet_ntop(AF_INET6, &a6, text, sizeof text);
    }
  }
  sender = QString::fromLatin1(text);
  return Recv::Got;
}

}  // namespace platform
