#pragma once
// The box's command port: framed requests in, framed replies out, any number
// of requests per connection.
#include <netinet/in.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "EventLoop.h"
#include "Frame.h"
#include "Net.h"
#include "Responder.h"

namespace boxsim {

class TcpCommandServer {
 public:
  TcpCommandServer(EventLoop& loop, Responder& responder) : loop_(loop), responder_(responder) {}
  ~TcpCommandServer();
  TcpCommandServer(const TcpCommandServer&) = delete;
  TcpCommandServer& operator=(const TcpCommandServer&) = delete;

  bool Listen(const in_addr& addr, uint16_t port, std::string& err);

  // Largest request payload accepted; the tool's own limit is 4088 bytes.
  static constexpr std::size_t kMaxRequest = 8192;

 private:
  struct Conn {
    int fd = -1;
    FrameDecoder decoder{kMaxRequest};
    OutQueue out;
    std::string peer;
  };

  void Accept();
  void OnReadable(uint64_t id);
  void Send(uint64_t id, const std::string& bytes);
  void Close(uint64_t id);
  void UpdateEvents(Conn& c);

  EventLoop& loop_;
  Responder& responder_;
  int listenFd_ = -1;
  uint64_t nextId_ = 1;
  std::map<uint64_t, std::unique_ptr<Conn>> conns_;
};

}  // namespace boxsim
