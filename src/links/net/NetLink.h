#pragma once
// The network link: one TCP connection to port 5000 of the box per command.
// Every call blocks the calling thread, each for a bounded time.
#include <QString>
#include <cstdint>
#include <functional>

#include "platform/TcpSocket.h"
#include "protocol/LinkOps.h"

namespace links {

class NetLink final : public ComPacket::NetOps {
 public:
  static constexpr uint16_t kPort = 5000;
  static constexpr int kConnectTimeoutMs = 3000;
  static constexpr int kReadTimeoutMs = 5000;
  static constexpr int kWriteTimeoutMs = 5000;

  // host() is asked at every OpenNet (the main window passes the text of
  // its status bar panel 1).
  explicit NetLink(std::function<QString()> host);
  ~NetLink() override;
  NetLink(const NetLink&) = delete;
  NetLink& operator=(const NetLink&) = delete;

  // Closes a connection left open, connects within kConnectTimeoutMs; on
  // failure warns the user and returns false.
  bool OpenNet() override;
  // The frame in one write; errors raise AppError.
  bool WriteNet(const uint8_t* frame, int len) override;
  // Reads for up to kReadTimeoutMs until the frame the header announces is
  // complete, the peer closes, or the time is up; a reply that does not
  // start with the frame magic is taken as the first read delivers it.
  // Raises AppError when the peer closed without sending anything and when
  // the reply does not fit in capacity bytes (nothing beyond them is stored);
  // bytes after a whole frame are ignored.
  bool ReadNet(uint8_t* buf, uint32_t capacity, uint32_t& len) override;
  bool CloseNet() override;

  bool Connected() const { return socket_.IsOpen(); }

 private:
  std::function<QString()> host_;
  platform::TcpSocket socket_;
};

}  // namespace links
