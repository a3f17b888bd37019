#include "MqttClient.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace links {

namespace {

constexpr int kReceiveTimeoutMs = 1000;
constexpr int kSendTimeoutMs = 5000;
constexpr int kLastMessageId = 0xFFFE;

// The client knows its user only as the callbacks it was given: an event
// with no handler set is dropped.
template <typename Event, typename... Args>
void Raise(const Event &event, Args &&...args) {
  if (event) event(std::forward<Args>(args)...);
}

}  // namespace

MqttClient::MqttClient(const QString &Hostname, int Port, QObject *parent)
    : QObject(parent), FHostname(Hostname), FPort(Port) {}

MqttClient::~MqttClient() {
  StopReader();
  CloseSocket();
}

bool MqttClient::Connect() {
  if (FSocket.IsOpen()) return false;
  const QByteArray packet = mqtt::BuildConnect(ClientID, USER, PASS);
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

bool MqttClient::Disconnect() {
  if (!SocketWrite(mqtt::BuildDisconnect())) return false;
  StopReader();
  CloseSocket();
  FisConnected = false;
  return true;
}

bool MqttClient::Publish(const QByteArray &Topic, const QByteArray &sPayload, bool Retain) {
  return SocketWrite(mqtt::BuildPublish(Topic, sPayload, Retain));
}

int MqttClient::Subscribe(const QByteArray &Topic) {
  const int id = GetMessageID();
  SocketWrite(mqtt::BuildSubscribe(uint16_t(id), Topic));
  return id;
}

int MqttClient::Unsubscribe(const QByteArray &Topic) {
  const int id = GetMessageID();
  SocketWrite(mqtt::BuildUnsubscribe(uint16_t(id), Topic));
  return id;
}

bool MqttClient::PingReq() { return SocketWrite(mqtt::BuildPingReq()); }

int MqttClient::GetMessageID() {
  const int id = FMessageID;
  // 0 is not a valid identifier, so the count starts over at 1.
  FMessageID = FMessageID >= kLastMessageId ? 1 : FMessageID + 1;
  return id;
}

bool MqttClient::SocketWrite(const QByteArray &data) {
  if (!FisConnected || !FSocket.IsOpen()) return false;
  return FSocket.WriteAll(data.constData(), size_t(data.size()), kSendTimeoutMs) == platform::TcpSocket::Io::Done;
}

void MqttClient::StartReader() {
  if (::pipe2(stopPipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
  readerRunning_ = true;
  FReadThread = std::thread([this] { Execute(); });
}

void MqttClient::StopReader() {
  if (FReadThread.joinable()) {
    const char b = 1;
    while (::write(stopPipe_[1], &b, 1) < 0 && errno == EINTR) {
    }
    FReadThread.join();
  }
  for (int &fd : stopPipe_) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

void MqttClient::CloseSocket() { FSocket.Close(); }

void MqttClient::Execute() {
  using platform::TcpSocket;
  mqtt::MqttDecoder decoder(kMaxPacketBody);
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
    mqtt::MqttMessage msg;
    mqtt::DecodeStatus st;
    while ((st = decoder.Next(msg)) == mqtt::DecodeStatus::Ok || st == mqtt::DecodeStatus::TooLarge) {
      if (st == mqtt::DecodeStatus::TooLarge) {
        uint32_t length = 0;
        size_t used = 0;
        mqtt::RemainingLengthToInt(reinterpret_cast<const uint8_t *>(msg.RL.constData()), size_t(msg.RL.size()), length,
                                   used);
        if ((msg.FixedHeader >> 4) != mqtt::PUBLISH) continue;
        incoming_.Push(Incoming{{}, true, length});
        continue;
      }
      incoming_.Push(Incoming{std::move(msg), false, 0});
    }
    if (st == mqtt::DecodeStatus::Malformed) {
      // The stream cannot be framed any more: end the connection, so that
      // later sends fail instead of talking to a confused peer.
      FSocket.Shutdown();
      break;
    }
  }
  readerRunning_ = false;
}

void MqttClient::Deliver(Incoming &in) {
  if (in.tooLarge)
    Raise(OnTooLargePublish, this, in.length);
  else
    HandleData(in.msg);
}

void MqttClient::HandleData(const mqtt::MqttMessage &msg) {
  // A body too short for its fields is dropped; the framing is intact.
  switch (msg.FixedHeader >> 4) {
    case mqtt::CONNACK: {
      int code = 0;
      if (mqtt::ParseConnAck(msg.Data, code)) Raise(OnConnAck, this, code);
      break;
    }
    case mqtt::PUBLISH: {
      QByteArray topic, payload;
      if (mqtt::ParsePublish(msg.Data, topic, payload)) Raise(OnPublish, this, topic, payload);
      break;
    }
    case mqtt::SUBACK: {
      int id = 0, qos = 0;
      if (mqtt::ParseSubAck(msg.Data, id, qos)) Raise(OnSubAck, this, id, qos);
      break;
    }
    case mqtt::UNSUBACK: {
      int id = 0;
      if (mqtt::ParseUnsubAck(msg.Data, id)) Raise(OnUnSubAck, this, id);
      break;
    }
    case mqtt::PINGRESP:
      Raise(OnPingResp, this);
      break;
    default:
      // Type 0 and the rest are ignored.
      break;
  }
}

}  // namespace links
