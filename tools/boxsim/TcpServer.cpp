/*
 * Accepts connections on the command port, keeps each one as a Conn in conns_ under an
 * ever-increasing id, and feeds received bytes through that connection's FrameDecoder. Each
 * complete frame goes to the Responder, whose ReplyPlan lists byte writes (immediate, or delayed
 * through loop_.After) and an optional close. Writes pass through the connection's OutQueue, and
 * POLLOUT is asked for only while bytes are pending. Delayed callbacks carry the id rather than a
 * pointer, so each one looks the connection up again and does nothing once Close has erased it.
 */
#include "TcpServer.h"

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace boxsim {

TcpCommandServer::~TcpCommandServer() {
  for (auto& [id, c] : conns_) ::close(c->fd);
  if (listenFd_ >= 0) ::close(listenFd_);
}

bool TcpCommandServer::Listen(const in_addr& addr, uint16_t port, std::string& err) {
  listenFd_ = ListenTcp(addr, port, err);
  if (listenFd_ < 0) return false;
  loop_.Watch(listenFd_, POLLIN, [this](short) { Accept(); });
  return true;
}

void TcpCommandServer::Accept() {
  sockaddr_in peer{};
  socklen_t len = sizeof peer;
  // The socket is non-blocking so that recv returns EAGAIN instead of stalling the single loop. A
  // failed accept is dropped, and the listener stays watched.
  const int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) return;
  // Each reply frame leaves in one segment, without waiting for an ACK.
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  auto c = std::make_unique<Conn>();
  c->fd = fd;
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
  c->peer = std::string(text) + ":" + std::to_string(ntohs(peer.sin_port));
  const uint64_t id = nextId_++;
  conns_[id] = std::move(c);
  // The watch starts with POLLIN only; UpdateEvents adds POLLOUT later. Pending output is flushed
  // before new input is read, and a failed flush closes the connection.
  loop_.Watch(fd, POLLIN, [this, id](short revents) {
    auto it = conns_.find(id);
    if (it == conns_.end()) return;
    if (revents & POLLOUT) {
      if (!it->second->out.Flush(it->second->fd)) return Close(id);
      UpdateEvents(*it->second);
    }
    if (revents & (POLLIN | POLLHUP | POLLERR)) OnReadable(id);
  });
}

void TcpCommandServer::OnReadable(uint64_t id) {
  Conn& c = *conns_.at(id);
  char buf[4096];
  const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
  // EAGAIN and EINTR leave the connection open. Zero (the peer closed) or any other error closes
  // it.
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
  if (n <= 0) return Close(id);
  c.decoder.Feed(buf, static_cast<std::size_t>(n));
  std::string payload;
  uint32_t crc = 0;
  // One recv can carry several frames, or part of one, so frames are taken until the decoder asks
  // for more bytes.
  while (true) {
    switch (c.decoder.Next(payload, crc)) {
      case FrameDecoder::Status::NeedMore:
        return;
      case FrameDecoder::Status::BadMagic:
        std::fprintf(stderr, "boxsim: tcp %s: request without frame magic, closing\n", c.peer.c_str());
        return Close(id);
      case FrameDecoder::Status::TooLarge:
        std::fprintf(stderr, "boxsim: tcp %s: request larger than %zu bytes, closing\n", c.peer.c_str(), kMaxRequest);
        return Close(id);
      case FrameDecoder::Status::Frame:
        break;
    }
    const ReplyPlan plan = responder_.OnRequest(payload, LinkKind::Framed, crc);
    for (const Emission& e : plan.writes) {
      if (e.at.count() == 0) {
        Send(id, e.bytes);
      } else {
        loop_.After(e.at, [this, id, bytes = e.bytes] { Send(id, bytes); });
      }
    }
    if (plan.close) {
      if (plan.closeAt.count() == 0) return Close(id);
      loop_.After(plan.closeAt, [this, id] { Close(id); });
    }
    // A zero-delay close, or a failed Append inside Send, may already have erased the connection,
    // and c would then dangle. So decoding stops here.
    if (!conns_.count(id)) return;
  }
}

void TcpCommandServer::Send(uint64_t id, const std::string& bytes) {
  auto it = conns_.find(id);
  if (it == conns_.end()) return;  // the tool gave up before the late reply
  // Append returns false when the connection cannot take the bytes, and the connection is then
  // closed.
  if (!it->second->out.Append(it->second->fd, bytes)) return Close(id);
  UpdateEvents(*it->second);
}

void TcpCommandServer::UpdateEvents(Conn& c) {
  // POLLIN is always kept, so requests are still read while replies wait to be flushed.
  loop_.SetEvents(c.fd, static_cast<short>(POLLIN | (c.out.Pending() ? POLLOUT : 0)));
}

void TcpCommandServer::Close(uint64_t id) {
  auto it = conns_.find(id);
  if (it == conns_.end()) return;
  loop_.Unwatch(it->second->fd);
  ::close(it->second->fd);
  conns_.erase(it);
}

}  // namespace boxsim
