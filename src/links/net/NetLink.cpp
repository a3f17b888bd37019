#include "links/net/NetLink.h"

#include <QByteArray>
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstring>

#include "protocol/ComPacket.h"
#include "protocol/FrameReader.h"
#include "util/ErrorReport.h"
#include "util/MsgDlg.h"

namespace links {
namespace {

// The context this file's texts are translated in.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(NetLink)
};

using platform::TcpSocket;

QString CannotConnectText() {
  return Tr::tr(
      "The print server you want to connect to cannot be connected or is not in the same network segment, "
      "please check and try again");
}

}  // namespace

NetLink::NetLink(std::function<QString()> host) : host_(std::move(host)) {}

NetLink::~NetLink() { CloseNet(); }

bool NetLink::OpenNet() {
  CloseNet();
  const QString host = host_ ? host_() : QString();
  if (!socket_.Connect(host, kPort, kConnectTimeoutMs)) {
    SFunc::MSGDLG(SFunc::kMsgWarning, QString(), CannotConnectText());
    return false;
  }
  return true;
}

bool NetLink::WriteNet(const uint8_t* frame, int len) {
  if (!socket_.IsOpen()) throw SFunc::AppError(Tr::tr("Not connected to the print server"));
  switch (socket_.WriteAll(frame, size_t(std::max(len, 0)), kWriteTimeoutMs)) {
    case TcpSocket::Io::Done:
      return true;
    case TcpSocket::Io::TimedOut:
      throw SFunc::AppError(Tr::tr("Sending to the print server timed out"));
    default:
      throw SFunc::AppError(Tr::tr("Sending to the print server failed: %1").arg(socket_.ErrorText()));
  }
}

bool NetLink::ReadNet(uint8_t* buf, uint32_t capacity, uint32_t& len) {
  len = 0;
  if (!socket_.IsOpen()) throw SFunc::AppError(Tr::tr("Not connected to the print server"));
  using State = ComPacket::FrameReader::State;
  ComPacket::FrameReader reader(capacity);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadTimeoutMs);
  State state = State::NeedMore;
  uint8_t chunk[4096];
  while (state == State::NeedMore && reader.Room() > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    size_t got = 0;
    const auto io = socket_.ReadSome(chunk, std::min(sizeof chunk, reader.Room()), got, int(left.count()));
    if (io == TcpSocket::Io::TimedOut) break;
    if (io != TcpSocket::Io::Done) {
      if (reader.Size() > 0) break;  // the peer ended after (part of) its reply: keep what came
      if (io == TcpSocket::Io::Closed)
        throw SFunc::AppError(Tr::tr("The print server closed the connection without answering"));
      throw SFunc::AppError(Tr::tr("Reading from the print server failed: %1").arg(socket_.ErrorText()));
    }
    reader.Feed(chunk, got);
    state = reader.Check(capacity);
    // Not a frame: taken as the first read brings it.
  }
  if (state == State::TooLong) ComPacket::ReplyTooLong();
  // A full buffer without a whole frame in it: anything still waiting would
  // not have fit.
  if (state != State::Whole && reader.Room() == 0 && socket_.HasPendingData()) ComPacket::ReplyTooLong();
  len = uint32_t(reader.Size());
  if (len) std::memcpy(buf, reader.Data(), len);
  return true;
}

bool NetLink::CloseNet() {
  socket_.Close();
  return true;
}

}  // namespace links
