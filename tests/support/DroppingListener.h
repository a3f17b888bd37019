#pragma once
// A listener whose queue is full: the kernel drops further connection
// attempts, as a firewall does, so a connect waits for its whole bound.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QString>
#include <cstdint>

#include "platform/TcpSocket.h"

namespace testsupport {

// A socket listening on address:port with room for backlog connections
// the kernel completes on its own; -1 when it cannot listen there.
inline int ListenOn(const char *address, uint16_t port, int backlog) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(port);
  ::inet_pton(AF_INET, address, &at.sin_addr);
  if (::bind(fd, reinterpret_cast<sockaddr *>(&at), sizeof at) == 0 && ::listen(fd, backlog) == 0) return fd;
  ::close(fd);
  return -1;
}

class DroppingListener {
 public:
  explicit DroppingListener(const char *address, uint16_t port) {
    fd_ = ListenOn(address, port, 0);
    ok_ = fd_ >= 0 && filler_.Connect(QString::fromLatin1(address), port, 3000);
  }
  ~DroppingListener() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return ok_; }

 private:
  int fd_ = -1;
  bool ok_ = false;
  platform::TcpSocket filler_;
};

}  // namespace testsupport
