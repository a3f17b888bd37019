#pragma once
// The Internet link: every exchange opens a fresh MQTT connection to the
// broker, subscribes to "<device id>@return", publishes the bare JSON request
// to "<device id>", waits for one reply and closes again. All four operations
// run on the UI thread; the waits run nested event loops, so the windows stay
// live and the client's events are delivered during them.
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

#include "MQTTClient.h"
#include "protocol/LinkOps.h"
#include "util/EventWait.h"

class QEventLoop;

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
  int connectWait = 5000;  // OpenMQTT: the broker's name look-up and TCP connect
  int subAckWait = 10000;  // OpenMQTT: from CONNECT sent to SUBACK
  int replyWait = 5000;    // ReadMQTT
  int replyCheck = 100;    // ReadMQTT: pause between checks (cut short by a reply)
  int unsubAckWait = 1000;  // CloseMQTT: for the UNSUBACK, before DISCONNECT
};

class MqttLink : public ComPacket::MqttOps {
 public:
  // deviceId gives the box's serial number at the moment of each exchange
  // (the main window passes status bar panel 1's text).
  explicit MqttLink(std::function<QString()> deviceId, QString brokerHost = MqttLinkConfig::DefaultBrokerHost());
  ~MqttLink() override;

  bool OpenMQTT() override;
  bool WriteMQTT(const char* text, int len) override;
  // Copies the reply; len 0 when none came. A reply longer than capacity
  // raises the reply-too-long error.
  bool ReadMQTT(uint8_t* buf, uint32_t capacity, uint32_t& len) override;
  void CloseMQTT() override;

  void MqttClientInit();

  void SetBrokerHost(const QString& host) { brokerHost_ = host; }
  const QString& BrokerHost() const { return brokerHost_; }
  void SetTimes(const MqttLinkTimes& t) { times_ = t; }

  // Event handlers of the current client (UI thread).
  void OnConnAck(TMQTTClient* Sender, int ReturnCode);
  void OnSubAck(TMQTTClient* Sender, int MessageID, int GrantedQoS);
  void OnPublish(TMQTTClient* Sender, const QByteArray& topic, const QByteArray& payload);
  void OnPingResp(TMQTTClient* Sender);
  void OnUnSubAck(TMQTTClient* Sender, int MessageID);
  void OnTooLargePublish(TMQTTClient* Sender, uint32_t bodyLength);

  // State of the current exchange. mqtt_sub (subscription confirmed) and
  // mqttmsg (the reply) drive it; the others only record how far it got.
  bool mqtt_ready = false;  // the last OpenMQTT succeeded
  bool mqtt_sub = false;
  bool mqtt_conn = false;  // CONNECT of the current client went out
  bool mqtt_ping = false;  // never set: PINGRESP needs no action
  bool mqtt_pub = false;   // the last request went out
  bool mqtt_unsub = false;  // the broker confirmed the unsubscription
  QByteArray mqttmsg;
  bool mqttmsgTooLong = false;  // the last message was too long to take

  std::unique_ptr<TMQTTClient> MQTTClient;

 private:
  QByteArray RequestTopic() const;
  QByteArray ReplyTopic() const { return RequestTopic() + "@return"; }
  void ReleaseClient();

  std::function<QString()> deviceId_;
  QString brokerHost_;
  MqttLinkTimes times_;
  SFunc::EventWait wait_;  // woken by the packets the waits look for
};
