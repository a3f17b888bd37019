#include "MQTTClient.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace {

constexpr int kReceiveTimeoutMs = 1000;
constexpr int kSendTimeoutMs = 5000;
constexpr int kLastMessageId = 0xFFFE;

// The client knows its user only as the callbacks it was given: an event
// with no handler set is dropped.
template <typename Event, typename... Args>
void Raise(const Event& event, Args&&... args) {
  if (event) event(std::forward<Args>(args)...);
}

}  // namespace

TMQTTClient::TMQTTClient(const QString& Hostname, int Port, QObject* parent)
    : QObject(parent), FHostname(Hostname), FPort(Port) {}

TMQTTClient::~TMQTTClient() {
  StopReader();
  CloseSocket();
}

bool TMQTTClient::Connect() {
  if (FSocket.IsOpen()) return false;
  const QByteArray packet = Mqtt::BuildConnect(ClientID, USER, PASS);
  // A failed connect is not reported here: the CONNECT send below fails.
  FSocket.Connect(FHostname, uint16_t(FPort), connectTimeoutMs);
  FisConnected = true;
  if (!SocketWrite(packet)) {
    CloseSocket();
    return false;
  }
  StartReader();
  return true;
}

bool TMQTTClient::Disconnect() {
  if (!SocketWrite(Mqtt::BuildDisconnect())) return false;
  StopReader();
  CloseSocket();
  FisConnected = false;
  return true;
}

bool TMQTTClient::Publish(const QByteArray& Topic, const QByteArray& sPayload, bool Retain) {
  return SocketWrite(Mqtt::BuildPublish(Topic, sPayload, Retain));
}

int TMQTTClient::Subscribe(const QByteArray& Topic) {
  const int id = GetMessageID();
  SocketWrite(Mqtt::BuildSubscribe(uint16_t(id), Topic));
  return id;
}

int TMQTTClient::Unsubscribe(const QByteArray& Topic) {
  const int id = GetMessageID();
  SocketWrite(Mqtt::BuildUnsubscribe(uint16_t(id), Topic));
  return id;
}

bool TMQTTClient::PingReq() { return SocketWrite(Mqtt::BuildPingReq()); }

int TMQTTClient::GetMessageID() {
  const int id = FMessageID;
  // 0 is not a valid identifier, so the count starts over at 1.
  FMessageID = FMessageID >= kLastMessageId ? 1 : FMessageID + 1;
  return id;
}

bool TMQTTClient::SocketWrite(const QByteArray& data) {
  if (!FisConnected || !FSocket.IsOpen()) return false;
  return FSocket.WriteAll(data.constData(), size_t(data.size()), kSendTimeoutMs) == platform::TcpSocket::Io::Done;
}

void TMQTTClient::StartReader() {
  if (::pipe2(stopPipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
  readerRunning_ = true;
  FReadThread = std::thread([this] { Execute(); });
}

void TMQTTClient::StopReader() {
  if (FReadThread.joinable()) {
    const char b = 1;
    while (::write(stopPipe_[1], &b, 1) < 0 && errno == EINTR) {
    }
    FReadThread.join();
  }
  for (int& fd : stopPipe_) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

void TMQTTClient::CloseSocket() { FSocket.Close(); }

void TMQTTClient::Execute() {
  using platform::TcpSocket;
  Mqtt::TMQTTDecoder decoder(kMaxPacketBody);
  char buf[4096];
  for (;;) {
    const TcpSocket::Wake w = FSocket.WaitReadable(stopPipe_[0], kReceiveTimeoutMs);
    if (w == TcpSocket::Wake::TimedOut) continue;  // receive time-out: nothing arrived, keep waiting
    if (w != TcpSocket::Wake::Readable) break;
    size_t n = 0;
    const TcpSocket::Io io = FSocket.ReadSome(buf, sizeof buf, n, 0);
    if (io == TcpSocket::Io::TimedOut) continue;
    if (io != TcpSocket::Io::Done) break;  // closed by the peer or failed: nothing more will come
    decoder.Feed(buf, n);
    Mqtt::TMQTTMessage msg;
    Mqtt::DecodeStatus st;
    while ((st = decoder.Next(msg)) == Mqtt::DecodeStatus::Ok || st == Mqtt::DecodeStatus::TooLarge) {
      if (st == Mqtt::DecodeStatus::TooLarge) {
        uint32_t length = 0;
        size_t used = 0;
        Mqtt::RemainingLengthToInt(reinterpret_cast<const uint8_t*>(msg.RL.constData()), size_t(msg.RL.size()), length,
                                   used);
        if ((msg.FixedHeader >> 4) != Mqtt::PUBLISH) continue;
        incoming_.Push(Incoming{{}, true, length});
        continue;
      }
      incoming_.Push(Incoming{std::move(msg), false, 0});
    }
    if (st == Mqtt::DecodeStatus::Malformed) {
      // The stream cannot be framed any more: end the connection, so that
      // later sends fail instead of talking to a confused peer.
      FSocket.Shutdown();
      break;
    }
  }
  readerRunning_ = false;
}

void TMQTTClient::Deliver(Incoming& in) {
  if (in.tooLarge)
    Raise(OnTooLargePublish, this, in.length);
  else
    HandleData(in.msg);
}

void TMQTTClient::HandleData(const Mqtt::TMQTTMessage& msg) {
  // A body too short for its fields is dropped; the framing is intact.
  switch (msg.FixedHeader >> 4) {
    case Mqtt::CONNACK: {
      int code = 0;
      if (Mqtt::ParseConnAck(msg.Data, code)) Raise(OnConnAck, this, code);
      break;
    }
    case Mqtt::PUBLISH: {
      QByteArray topic, payload;
      if (Mqtt::ParsePublish(msg.Data, topic, payload)) Raise(OnPublish, this, topic, payload);
      break;
    }
    case Mqtt::SUBACK: {
      int id = 0, qos = 0;
      if (Mqtt::ParseSubAck(msg.Data, id, qos)) Raise(OnSubAck, this, id, qos);
      break;
    }
    case Mqtt::UNSUBACK: {
      int id = 0;
      if (Mqtt::ParseUnsubAck(msg.Data, id)) Raise(OnUnSubAck, this, id);
      break;
    }
    case Mqtt::PINGRESP:
      Raise(OnPingResp, this);
      break;
    default:
      // Type 0 and the rest are ignored.
      break;
  }
}
