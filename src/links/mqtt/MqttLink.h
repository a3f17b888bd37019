#pragma once
// The Internet link: every exchange opens a fresh MQTT connection to the
// broker, subscribes to "<device id>@return", publishes the bare JSON request
// to "<device id>", waits for one reply and closes again. An exchange runs on
// the calling thread, which must have a Qt event loop (the main thread, or a
// QThread): its waits run nested event loops in which the client's packets
// are delivered.
#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

#include "MqttClient.h"
#include "protocol/Link.h"
#include "util/EventWait.h"

class QEventLoop;

namespace links {

namespace MqttLinkConfig {
// Fixed in the program; a deployment picks its broker when it configures the
// build (RUZE_MQTT_BROKER).
QString DefaultBrokerHost();
inline constexpr int kBrokerPort = 61613;
inline constexpr char kClientId[] = "ruze3";
inline constexpr char kUser[] = "xyr";
inline constexpr char kPassword[] = "xyr@mqtt-password-00001";
}  // namespace MqttLinkConfig

// The waits of one exchange, in milliseconds.
struct MqttLinkTimes {
  int connectWait = 5000;   // OpenMQTT: the broker's name look-up and TCP connect
  int subAckWait = 10000;   // OpenMQTT: from CONNECT sent to SUBACK
  int replyWait = 5000;     // ReadMQTT
  int replyCheck = 100;     // ReadMQTT: pause between checks (cut short by a reply)
  int unsubAckWait = 1000;  // CloseMQTT: for the UNSUBACK, before DISCONNECT
};

class MqttLink : public protocol::Link {
 public:
  // deviceId: the box's serial number, which names its topics.
  explicit MqttLink(QString deviceId, QString brokerHost = MqttLinkConfig::DefaultBrokerHost());
  ~MqttLink() override;

  protocol::LinkKind Kind() const override { return protocol::LinkKind::Internet; }
  // Open, write, read and close below, in that order; replyWait is not
  // used (the reply wait is times().replyWait).
  protocol::LinkAnswer Exchange(const QByteArray &text, std::chrono::milliseconds replyWait) override;

  // The steps of an exchange, public for the tests.
  // True once the reply subscription is confirmed.
  bool OpenMQTT();
  bool WriteMQTT(const char *text, int len);
  // The reply: Ok with its text, NoReply when none came in time,
  // ReplyTooLong when it was longer than capacity bytes.
  protocol::LinkAnswer ReadMQTT(uint32_t capacity);
  void CloseMQTT();

  // Why the last OpenMQTT failed, for people.
  QString NotConnectedText() const;

  void MqttClientInit();

  void SetBrokerHost(const QString &host) { brokerHost_ = host; }
  const QString &BrokerHost() const { return brokerHost_; }
  void SetTimes(const MqttLinkTimes &t) { times_ = t; }

  // Event handlers of the current client (UI thread).
  void OnConnAck(MqttClient *Sender, int ReturnCode);
  void OnSubAck(MqttClient *Sender, int MessageID, int GrantedQoS);
  void OnPublish(MqttClient *Sender, const QByteArray &topic, const QByteArray &payload);
  void OnPingResp(MqttClient *Sender);
  void OnUnSubAck(MqttClient *Sender, int MessageID);
  void OnTooLargePublish(MqttClient *Sender, uint32_t bodyLength);

  // State of the current exchange. mqtt_sub (subscription confirmed) and
  // mqttmsg (the reply) drive it; the others only record how far it got.
  bool mqtt_ready = false;  // the last OpenMQTT succeeded
  bool mqtt_sub = false;
  bool mqtt_conn = false;   // CONNECT of the current client went out
  bool mqtt_ping = false;   // never set: PINGRESP needs no action
  bool mqtt_pub = false;    // the last request went out
  bool mqtt_unsub = false;  // the broker confirmed the unsubscription
  QByteArray mqttmsg;
  bool mqttmsgTooLong = false;  // the last message was too long to take

  std::unique_ptr<MqttClient> MQTTClient;

 private:
  QByteArray RequestTopic() const;
  QByteArray ReplyTopic() const { return RequestTopic() + "@return"; }
  void ReleaseClient();

  QString deviceId_;
  QString brokerHost_;
  MqttLinkTimes times_;
  util::EventWait wait_;  // woken by the packets the waits look for
};

}  // namespace links
