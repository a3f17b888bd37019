#pragma once
// A small MQTT 3.1.1 client: one TCP connection to a broker (TLS when a CA
// file is given), QoS 0 publish,
// single-topic subscribe and unsubscribe. It runs on the calling thread and
// nothing runs behind the caller's back: the broker's packets are read when
// the caller waits for the next one, every wait is bounded, and the wake
// descriptor it was given ends any wait at once (that is how an exchange is
// cancelled from another thread). Every send reports how it went.
#include <QByteArray>
#include <QString>
#include <cstdint>

#include "MqttCodec.h"
#include "platform/TlsStream.h"
#include "protocol/Frame.h"

namespace links {

class MqttClient {
 public:
  enum class Status {
    Done,       // sent in full, or a packet came
    TimedOut,   // the bound ran out first
    Cancelled,  // the wake descriptor was signalled
    Closed,     // the broker ended the connection: nothing more will come
    Failed,     // not connected, a socket error, or a stream that cannot be framed
  };

  // Who connects: the client id must differ from every other connection's
  // to the same broker, or the broker drops the older one.
  struct Identity {
    QByteArray clientId;
    QByteArray user;
    QByteArray password;
  };

  // A packet from the broker. A PUBLISH longer than kMaxPacketBody is not
  // read: it comes as tooLarge with its announced length and no body.
  struct Incoming {
    mqtt::PacketType type = mqtt::PacketType::Reserved;
    QByteArray body;
    bool tooLarge = false;
    uint32_t length = 0;
  };

  // The longest packet body taken: the longest reply, its topic and the
  // topic's length field.
  static constexpr uint32_t kMaxPacketBody = protocol::kMaxReplyPayload + 2 + 1024;
  static constexpr int kSendTimeoutMs = 5000;

  // No network activity until Connect. wakeFd: a descriptor (a platform::Wakeup)
  // owned by the caller; once readable, every wait ends with Cancelled.
  MqttClient(QString host, uint16_t port, int wakeFd = -1);
  ~MqttClient();  // closes the connection without DISCONNECT
  MqttClient(const MqttClient &) = delete;
  MqttClient &operator=(const MqttClient &) = delete;

  // TLS on the connections from now on, the broker's certificate checked
  // against the certificate authorities in caFile and the host name; empty:
  // plain TCP.
  void UseTls(const QString &caFile) { stream_.UseTls(caFile); }

  // Looks the broker up and connects (the two within timeoutMs), then sends
  // CONNECT. The broker's CONNACK is read with Receive. Failed when the
  // client is connected already.
  Status Connect(const Identity &who, int timeoutMs);
  Status Publish(const QByteArray &topic, const QByteArray &payload, bool retain = false);
  // packetId gets the identifier used, which the SUBACK or UNSUBACK repeats.
  Status Subscribe(const QByteArray &topic, uint16_t &packetId);
  Status Unsubscribe(const QByteArray &topic, uint16_t &packetId);
  // Many topic filters in one packet: one SUBACK (or UNSUBACK) for them all.
  Status Subscribe(const QList<QByteArray> &topics, uint16_t &packetId);
  Status Unsubscribe(const QList<QByteArray> &topics, uint16_t &packetId);
  Status PingReq();
  // Sends DISCONNECT, then closes the connection whatever the send did.
  Status Disconnect();
  // Waits up to timeoutMs for the next packet from the broker.
  Status Receive(Incoming &packet, int timeoutMs);

  // Once cancel is cancelled, a connect or a send under way fails at once
  // (Failed); cancel must outlive the client. Receive keeps its wake
  // descriptor.
  void CutWith(const platform::Cancellation *cancel) { stream_.WatchCancel(cancel); }

  bool IsConnected() const { return stream_.IsOpen(); }
  // The reason for the last failure, for people: the TLS handshake's, or
  // the socket's.
  QString ErrorText() const { return stream_.ErrorText(); }
  // Why the last Connect failed on TLS's side (None: it did not).
  platform::TlsStream::Failure TlsFailure() const { return stream_.LastFailure(); }

 private:
  Status Send(const QByteArray &packet);
  uint16_t NextPacketId();

  QString host_;
  uint16_t port_;
  int wakeFd_;
  platform::TlsStream stream_;
  mqtt::PacketDecoder decoder_{kMaxPacketBody};
  bool peerClosed_ = false;
  uint16_t nextPacketId_ = 1;
};

}  // namespace links
