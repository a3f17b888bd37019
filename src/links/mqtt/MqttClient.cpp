/*
 * Sends and reads MQTT packets over a TlsStream. Each packet built by the codec goes out through
 * Send, which maps the stream's write result to a Status. Receive reads from the socket only when
 * the PacketDecoder holds no complete packet, so packets that arrived together are handed out
 * before any wait. Connect resets the decoder and the peer-closed flag, so nothing left from an
 * earlier connection reaches the new one. Subscribe and unsubscribe share one identifier counter,
 * and the acknowledgement repeats the identifier handed back.
 */
#include "MqttClient.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace links {

namespace {

// Identifiers run from 1; 0 is not a valid one.
constexpr uint16_t kLastPacketId = 0xFFFE;

}  // namespace

MqttClient::MqttClient(QString host, uint16_t port, int wakeFd)
    : host_(std::move(host)), port_(port), wakeFd_(wakeFd) {}

MqttClient::~MqttClient() { stream_.Close(); }

MqttClient::Status MqttClient::Connect(const Identity &who, int timeoutMs) {
  // An open stream is refused rather than replaced, so the caller must disconnect first.
  if (stream_.IsOpen()) return Status::Failed;
  peerClosed_ = false;
  // A fresh decoder drops buffered bytes, any pending skip and a broken state; without it, a
  // Malformed from the old stream would end the new one at its first Receive.
  decoder_ = mqtt::PacketDecoder(kMaxPacketBody);
  if (!stream_.Connect(host_, port_, timeoutMs)) return Status::Failed;
  // Done only means CONNECT was written in full; whether the broker accepted shows in the CONNACK,
  // read later with Receive.
  return Send(mqtt::BuildConnect(who.clientId, who.user, who.password));
}

MqttClient::Status MqttClient::Publish(const QByteArray &topic, const QByteArray &payload, bool retain) {
  return Send(mqtt::BuildPublish(topic, payload, retain));
}

MqttClient::Status MqttClient::Subscribe(const QByteArray &topic, uint16_t &packetId) {
  // The identifier is used up even when the send fails, so the next call gets the next number.
  packetId = NextPacketId();
  return Send(mqtt::BuildSubscribe(packetId, topic));
}

MqttClient::Status MqttClient::Unsubscribe(const QByteArray &topic, uint16_t &packetId) {
  packetId = NextPacketId();
  return Send(mqtt::BuildUnsubscribe(packetId, topic));
}

MqttClient::Status MqttClient::Subscribe(const QList<QByteArray> &topics, uint16_t &packetId) {
  packetId = NextPacketId();
  return Send(mqtt::BuildSubscribe(packetId, topics));
}

MqttClient::Status MqttClient::Unsubscribe(const QList<QByteArray> &topics, uint16_t &packetId) {
  packetId = NextPacketId();
  return Send(mqtt::BuildUnsubscribe(packetId, topics));
}

MqttClient::Status MqttClient::PingReq() { return Send(mqtt::BuildPingReq()); }

MqttClient::Status MqttClient::Disconnect() {
  const Status sent = Send(mqtt::BuildDisconnect());
  stream_.Close();
  return sent;
}

uint16_t MqttClient::NextPacketId() {
  const uint16_t id = nextPacketId_;
  // After 0xFFFE the counter goes back to 1, so 0 and 0xFFFF are never handed out.
  nextPacketId_ = nextPacketId_ >= kLastPacketId ? 1 : uint16_t(nextPacketId_ + 1);
  return id;
}

MqttClient::Status MqttClient::Send(const QByteArray &packet) {
  if (!stream_.IsOpen()) return Status::Failed;
  switch (stream_.WriteAll(packet.constData(), size_t(packet.size()), kSendTimeoutMs)) {
    case platform::TlsStream::Io::Done:
      return Status::Done;
    case platform::TlsStream::Io::TimedOut:
      return Status::TimedOut;
    case platform::TlsStream::Io::Closed:
      return Status::Closed;
    // Failed falls through to the return below, which also covers any value the switch does not
    // name.
    case platform::TlsStream::Io::Failed:
      break;
  }
  return Status::Failed;
}

MqttClient::Status MqttClient::Receive(Incoming &packet, int timeoutMs) {
  using platform::TlsStream;
  if (!stream_.IsOpen()) return Status::Failed;
  // A negative bound is taken as 0, so the wait below gets 0 ms.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
  char buf[4096];
  for (;;) {
    mqtt::Packet next;
    // Decoding comes before any wait, so a packet already buffered is returned at once, even after
    // the peer has closed.
    const mqtt::DecodeStatus st = decoder_.Next(next);
    if (st == mqtt::DecodeStatus::Malformed) {
      // The stream cannot be framed any more: nothing after this is trusted.
      stream_.Shutdown();
      return Status::Failed;
    }
    if (st == mqtt::DecodeStatus::Ok) {
      packet = Incoming{next.Type(), std::move(next.body), false, next.length};
      return Status::Done;
    }
    if (st == mqtt::DecodeStatus::TooLarge) {
      // Only a message is worth telling about; any other packet that large
      // is no packet a broker sends.
      if (next.Type() != mqtt::PacketType::Publish) continue;
      packet = Incoming{next.Type(), {}, true, next.length};
      return Status::Done;
    }
    // Once the peer has closed, only whole buffered packets remain; a partial one left over also
    // ends as Closed.
    if (peerClosed_) return Status::Closed;
    // The time left is measured against one deadline, so several partial reads share timeoutMs
    // instead of each getting it in full.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    switch (stream_.WaitReadable(wakeFd_, int(std::max<long long>(left.count(), 0)))) {
      case TlsStream::Wake::Readable:
        break;
      case TlsStream::Wake::Woken:
        return Status::Cancelled;
      case TlsStream::Wake::TimedOut:
        return Status::TimedOut;
      case TlsStream::Wake::Failed:
        return Status::Failed;
    }
    size_t got = 0;
    // The wait reported data, so the read is given no time of its own; a TimedOut read loops back
    // to decode and wait again.
    switch (stream_.ReadSome(buf, sizeof buf, got, 0)) {
      case TlsStream::Io::Done:
        decoder_.Feed(buf, got);
        break;
      case TlsStream::Io::Closed:
        peerClosed_ = true;  // what came before the end is still handed out
        break;
      case TlsStream::Io::TimedOut:
        break;
      case TlsStream::Io::Failed:
        return Status::Failed;
    }
  }
}

}  // namespace links
