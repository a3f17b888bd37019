#pragma once
// Small POSIX socket helpers shared by the box's servers.
#include <netinet/in.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace boxsim {

// Parses a dotted IPv4 address (no names: the box binds what it is told).
bool ParseIPv4(const std::string& text, in_addr& out);
sockaddr_in MakeAddress(const in_addr& addr, uint16_t port);

void SetNonBlocking(int fd);
// A non-blocking listening TCP socket on addr:port, or -1 with err set.
int ListenTcp(const in_addr& addr, uint16_t port, std::string& err);

// Bytes waiting to go out on a non-blocking descriptor. Append() tries to
// write at once, so a reply that fits goes out in one write call.
class OutQueue {
 public:
  // False when the descriptor failed (peer gone).
  bool Append(int fd, std::string_view bytes);
  bool Flush(int fd);
  bool Pending() const { return !buf_.empty(); }
  std::size_t Size() const { return buf_.size(); }

 private:
  std::string buf_;
};

}  // namespace boxsim
