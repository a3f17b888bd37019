#include "links/net/NetLink.h"

#include <QByteArray>
#include <QCoreApplication>
#include <algorithm>
#include <chrono>

#include "protocol/Frame.h"
#include "protocol/FrameReader.h"

namespace links {
namespace {

// The context this file's texts are translated in.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(NetLink)
};

using platform::TcpSocket;
using protocol::LinkAnswer;
using protocol::Outcome;

LinkAnswer Failed(Outcome outcome, const QString &message) { return LinkAnswer{outcome, {}, message}; }

}  // namespace

QString NetLink::CannotConnectText() {
  return Tr::tr(
      "The print server you want to connect to cannot be connected "
      "or is not in the same network segment, "
      "please check and try again");
}

// A text of its own, not shared with the window that named the box: the link
// lives on the request's thread and may end there.
NetLink::NetLink(QString host)
    : host_(QString(host.constData(), host.size())), capacity_(protocol::kRecvBufferSize) {}

NetLink::~NetLink() = default;

int NetLink::Bounded(int ms) const {
  if (deadline_ == std::chrono::steady_clock::time_point::max()) return ms;
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now()).count();
  return int(std::clamp<long long>(left, 0, ms));
}

LinkAnswer NetLink::Exchange(const QByteArray &frame, std::chrono::milliseconds) {
  struct CloseAtEnd {
    TcpSocket &socket;
    ~CloseAtEnd() { socket.Close(); }
  } closeAtEnd{socket_};
  socket_.Close();
  // Cancel closes this connection at once: every wait of the socket watches
  // the request's cancellation, or else the descriptor the owner gave.
  const platform::Cancellation &cancel = Watching();
  socket_.SetCutFd(&cancel != &platform::Cancellation::Never() ? cancel.Fd() : cutFd_);
  if (!socket_.Connect(host_, kPort, kConnectTimeoutMs)) return Failed(Outcome::NotConnected, CannotConnectText());
  switch (
      socket_.WriteAll(reinterpret_cast<const uint8_t *>(frame.constData()), size_t(frame.size()), kWriteTimeoutMs)) {
    case TcpSocket::Io::Done:
      break;
    case TcpSocket::Io::TimedOut:
      return Failed(Outcome::LinkFailed, Tr::tr("Sending to the print server timed out"));
    default:
      return Failed(Outcome::LinkFailed, Tr::tr("Sending to the print server failed: %1").arg(socket_.ErrorText()));
  }
  return Read();
}

LinkAnswer NetLink::Read() {
  using State = protocol::FrameReader::State;
  const std::size_t capacity = capacity_;
  protocol::FrameReader reader(capacity);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Bounded(kReadTimeoutMs));
  State state = State::NeedMore;
  uint8_t chunk[4096];
  while (state == State::NeedMore && reader.Room() > 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    size_t got = 0;
    const auto io = socket_.ReadSome(chunk, std::min(sizeof chunk, reader.Room()), got, int(left.count()));
    if (io == TcpSocket::Io::TimedOut) break;
    if (io != TcpSocket::Io::Done) {
      if (reader.Size() > 0) break;  // the peer ended after (part of) its reply: keep what came
      if (io == TcpSocket::Io::Closed)
        return Failed(Outcome::Closed, Tr::tr("The print server closed the connection without answering"));
      return Failed(Outcome::LinkFailed, Tr::tr("Reading from the print server failed: %1").arg(socket_.ErrorText()));
    }
    reader.Feed(chunk, got);
    state = reader.Check(capacity);
    // Not a frame: taken as the first read brings it.
  }
  if (state == State::TooLong) return Failed(Outcome::ReplyTooLong, protocol::ReplyTooLongText());
  // A full buffer without a whole frame in it: anything still waiting would
  // not have fit.
  if (state != State::Whole && reader.Room() == 0 && socket_.HasPendingData())
    return Failed(Outcome::ReplyTooLong, protocol::ReplyTooLongText());
  if (reader.Size() == 0)
    return Failed(Outcome::NoReply, protocol::NoReplyText(std::chrono::milliseconds(kReadTimeoutMs)));
  return LinkAnswer{Outcome::Ok, QByteArray(reinterpret_cast<const char *>(reader.Data()), int(reader.Size())), {}};
}

}  // namespace links
