/*
 * Thin POSIX helpers: IPv4 parsing and sockaddr building, non-blocking listening sockets, and
 * OutQueue. OutQueue is a send buffer that writes what it can at once and keeps the rest for the
 * caller to flush when the descriptor becomes writable.
 */
#include "Net.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace boxsim {

// inet_pton returns 1 only for a valid dotted quad; host names fail.
bool ParseIPv4(const std::string& text, in_addr& out) { return ::inet_pton(AF_INET, text.c_str(), &out) == 1; }

sockaddr_in MakeAddress(const in_addr& addr, uint16_t port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr = addr;
  // The port is stored in network byte order.
  sa.sin_port = htons(port);
  return sa;
}

void SetNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

int ListenTcp(const in_addr& addr, uint16_t port, std::string& err) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    err = std::string("socket: ") + std::strerror(errno);
    return -1;
  }
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  const sockaddr_in sa = MakeAddress(addr, port);
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &addr, text, sizeof text);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 || ::listen(fd, 16) != 0) {
    err = std::string("cannot listen on ") + text + ":" + std::to_string(port) + ": " + std::strerror(errno);
    ::close(fd);
    return -1;
  }
  return fd;
}

bool OutQueue::Append(int fd, std::string_view bytes) {
  buf_.append(bytes);
  return Flush(fd);
}

bool OutQueue::Flush(int fd) {
  while (!buf_.empty()) {
    // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE.
    const ssize_t n = ::send(fd, buf_.data(), buf_.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == ENOTSOCK) {
      // Not a socket (the pseudo-terminal): plain write.
      const ssize_t w = ::write(fd, buf_.data(), buf_.size());
      if (w < 0) return errno == EAGAIN || errno == EINTR;
      buf_.erase(0, static_cast<std::size_t>(w));
      continue;
    }
    // Would-block keeps the rest in buf_ and returns true. For example, 10000 bytes of which send
    // takes 4096 leave 5904 Pending() for the next Flush. Any other error returns false.
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    buf_.erase(0, static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace boxsim
