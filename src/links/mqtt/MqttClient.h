#pragma once
// A small MQTT 3.1.1 client: one TCP connection to a broker, QoS 0 publish,
// single-topic subscribe and unsubscribe. A reader thread frames the incoming
// stream and hands each packet over to the thread that created the client,
// so every event runs there, in arrival order, whenever that thread
// processes its events. The reader never waits for the handler, which is
// what lets Disconnect stop and join it at any time.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <thread>

#include "MqttCodec.h"
#include "platform/TcpSocket.h"
#include "protocol/Frame.h"
#include "util/HandOff.h"

namespace links {

class MqttClient;

using TConnAckEvent = std::function<void(MqttClient *Sender, int ReturnCode)>;
using TPublishEvent = std::function<void(MqttClient *Sender, const QByteArray &topic, const QByteArray &payload)>;
using TPingRespEvent = std::function<void(MqttClient *Sender)>;
using TSubAckEvent = std::function<void(MqttClient *Sender, int MessageID, int GrantedQoS)>;
using TUnSubAckEvent = std::function<void(MqttClient *Sender, int MessageID)>;
// A PUBLISH whose body was longer than the client takes (bodyLength bytes);
// it was dropped unread.
using TTooLargeEvent = std::function<void(MqttClient *Sender, uint32_t bodyLength)>;

class MqttClient : public QObject {
  Q_OBJECT
 public:
  // No network activity until Connect.
  MqttClient(const QString &Hostname, int Port, QObject *parent = nullptr);
  ~MqttClient() override;  // stops the reader and releases the socket
  MqttClient(const MqttClient &) = delete;
  MqttClient &operator=(const MqttClient &) = delete;

  // Opens the connection and sends CONNECT. True means CONNECT went out in
  // full; CONNACK arrives later as OnConnAck. A client that already holds a
  // socket refuses. The name look-up and the TCP connect together are
  // bounded by connectTimeoutMs, every send by five seconds: a broker that
  // drops connection attempts makes Connect return false in that time.
  bool Connect();
  // Sends DISCONNECT; when that worked, stops the reader and closes the
  // socket. False (and nothing changed) when the packet could not be sent.
  bool Disconnect();
  bool Publish(const QByteArray &Topic, const QByteArray &sPayload) { return Publish(Topic, sPayload, false); }
  bool Publish(const QByteArray &Topic, const QByteArray &sPayload, bool Retain);
  // Both return the packet identifier used; the send result is not reported.
  int Subscribe(const QByteArray &Topic);
  int Unsubscribe(const QByteArray &Topic);
  bool PingReq();
  bool isConnected() const { return FisConnected; }
  // True while a reader thread runs on this connection (it stops by itself
  // when the peer closes or sends what cannot be framed).
  bool ReaderRunning() const { return readerRunning_.load(); }

  QByteArray ClientID = "km/autoPublish";
  QByteArray USER;
  QByteArray PASS;
  int connectTimeoutMs = 10000;

  TConnAckEvent OnConnAck;
  TPublishEvent OnPublish;
  TPingRespEvent OnPingResp;
  TSubAckEvent OnSubAck;
  TUnSubAckEvent OnUnSubAck;
  TTooLargeEvent OnTooLargePublish;

  // The longest packet body taken: the longest reply, its topic and the
  // topic's length field.
  static constexpr uint32_t kMaxPacketBody = protocol::kMaxReplyPayload + 2 + 1024;

 private:
  bool SocketWrite(const QByteArray &data);
  int GetMessageID();
  void StartReader();
  void StopReader();
  void CloseSocket();
  void Execute();  // reader thread body
  // One packet from the reader: a whole one, or the length of a PUBLISH
  // that was too long to take.
  struct Incoming {
    mqtt::MqttMessage msg;
    bool tooLarge = false;
    uint32_t length = 0;
  };
  void Deliver(Incoming &in);
  void HandleData(const mqtt::MqttMessage &msg);

  QString FHostname;
  int FPort;
  platform::TcpSocket FSocket;
  int stopPipe_[2] = {-1, -1};
  std::thread FReadThread;
  std::atomic<bool> readerRunning_{false};
  util::HandOff<Incoming> incoming_{[this](Incoming &in) { Deliver(in); }};
  int FMessageID = 1;
  bool FisConnected = false;
};

}  // namespace links
