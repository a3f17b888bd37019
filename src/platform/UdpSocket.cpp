#include "platform/UdpSocket.h"

#include <cerrno>
#include <cstring>

#include "platform/SocketApi.h"

namespace platform {

int UdpSocket::Bind(Family family, uint16_t port) {
  Close();
  const int domain = family == Family::IPv4 ? AF_INET : AF_INET6;
  const int fd = sock::Open(domain, SOCK_DGRAM);
  if (fd < 0) return sock::LastError();
  // The spooler's backend listens for the same announcements while it looks
  // for a box: the port is shared, neither locks the other out.
  sock::SetOption(fd, SOL_SOCKET, SO_REUSEADDR, 1);
  int rc = 0;
  if (family == Family::IPv4) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    rc = ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a);
  } else {
    // The IPv4 socket takes IPv4; this one only what comes over IPv6.
    sock::SetOption(fd, IPPROTO_IPV6, IPV6_V6ONLY, 1);
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_port = htons(port);
    a.sin6_addr = in6addr_any;
    rc = ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a);
  }
  if (rc != 0) {
    const int err = sock::LastError();
    sock::Close(fd);
    return err;
  }
  fd_ = fd;
  return 0;
}

void UdpSocket::Close() {
  sock::Close(fd_);
  fd_ = -1;
}

uint16_t UdpSocket::LocalPort() const {
  sockaddr_storage s{};
  sock::SockLen n = sizeof s;
  if (fd_ < 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&s), &n) != 0) return 0;
  if (s.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(s).sin_port);
  return ntohs(reinterpret_cast<const sockaddr_in6&>(s).sin6_port);
}

UdpSocket::Recv UdpSocket::Receive(char* buf, size_t cap, size_t& len, QString& sender) {
  sockaddr_storage from{};
  sock::SockLen fromLen = sizeof from;
#ifdef _WIN32
  // Winsock fails a datagram longer than the room with WSAEMSGSIZE, having
  // taken and dropped it.
  const int n = ::recvfrom(SOCKET(fd_), buf, int(cap), 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
  if (n < 0) {
    const int err = sock::LastError();
    if (err == EMSGSIZE) return Recv::TooLarge;
    return err == EWOULDBLOCK ? Recv::Nothing : Recv::Failed;
  }
#else
  ssize_t n;
  do {
    // MSG_TRUNC: the datagram's whole length comes back even when it did
    // not fit, so that a cut datagram is never taken for a whole one.
    n = ::recvfrom(fd_, buf, cap, MSG_DONTWAIT | MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &fromLen);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? Recv::Nothing : Recv::Failed;
#endif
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
