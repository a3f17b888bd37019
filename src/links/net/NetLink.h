#pragma once
// The network link: one TCP connection to port 5000 of the box per command.
// Every step blocks the calling thread, each for a bounded time; a window
// runs it on a worker thread.
#include <QString>
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "platform/TcpSocket.h"
#include "protocol/Link.h"

namespace links {

class NetLink final : public protocol::Link {
 public:
  static constexpr uint16_t kPort = 5000;
  static constexpr int kConnectTimeoutMs = 3000;
  static constexpr int kReadTimeoutMs = 5000;
  static constexpr int kWriteTimeoutMs = 5000;

  explicit NetLink(QString host);
  ~NetLink() override;
  NetLink(const NetLink&) = delete;
  NetLink& operator=(const NetLink&) = delete;

  protocol::LinkKind Kind() const override { return protocol::LinkKind::Network; }
  const QString& Host() const { return host_; }

  // Connects within kConnectTimeoutMs, sends the frame in one write, and
  // reads for up to kReadTimeoutMs until the frame the header announces is
  // complete or the peer closes; the connection is closed again. A reply
  // that does not start with the frame magic is taken as the first read
  // delivers it; bytes after a whole frame are ignored; nothing beyond
  // kRecvBufferSize is stored. replyWait is not used: the box's own bound
  // holds.
  protocol::LinkAnswer Exchange(const QByteArray& frame, std::chrono::milliseconds replyWait) override;

  // "cannot be connected": the user's text for a box that is not there.
  static QString CannotConnectText();

  // The longest reply taken, header included (tests make it small).
  void SetReplyCapacity(std::size_t bytes) { capacity_ = bytes; }
  // A time no step may pass, whatever its own bound: a search that must end
  // by then cuts the exchange there.
  void SetDeadline(std::chrono::steady_clock::time_point deadline) { deadline_ = deadline; }
  // A descriptor that, once readable, ends the exchange at once (a search
  // that found its box stops asking the others).
  void SetCutFd(int fd) { cutFd_ = fd; }

 private:
  protocol::LinkAnswer Read();
  // ms, capped by the deadline.
  int Bounded(int ms) const;

  QString host_;
  std::size_t capacity_;
  std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::time_point::max();
  platform::TcpSocket socket_;
  int cutFd_ = -1;  // given by SetCutFd; a request's cancellation takes its place
};

}  // namespace links
