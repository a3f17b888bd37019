#include "MqttLink.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstring>

#include "protocol/Frame.h"

namespace links {

namespace {

// The context this file's texts are translated in.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(MqttLink)
};

}  // namespace

#ifndef RUZE_MQTT_BROKER_HOST
#define RUZE_MQTT_BROKER_HOST "127.0.0.1"
#endif

QString MqttLinkConfig::DefaultBrokerHost() { return QStringLiteral(RUZE_MQTT_BROKER_HOST); }

MqttLink::MqttLink(QString deviceId, QString brokerHost)
    : deviceId_(std::move(deviceId)), brokerHost_(std::move(brokerHost)) {}

MqttLink::~MqttLink() = default;

QByteArray MqttLink::RequestTopic() const {
  // Topics are single-byte text; UTF-8 is this system's narrow code page.
  return deviceId_.toUtf8();
}

void MqttLink::MqttClientInit() {
  ReleaseClient();
  MQTTClient = std::make_unique<MqttClient>(brokerHost_, MqttLinkConfig::kBrokerPort);
  MQTTClient->USER = MqttLinkConfig::kUser;
  MQTTClient->PASS = MqttLinkConfig::kPassword;
  MQTTClient->ClientID = MqttLinkConfig::kClientId;
  MQTTClient->connectTimeoutMs = times_.connectWait;
  MQTTClient->OnConnAck = [this](MqttClient *s, int rc) { OnConnAck(s, rc); };
  MQTTClient->OnPingResp = [this](MqttClient *s) { OnPingResp(s); };
  MQTTClient->OnPublish = [this](MqttClient *s, const QByteArray &t, const QByteArray &p) { OnPublish(s, t, p); };
  MQTTClient->OnSubAck = [this](MqttClient *s, int id, int qos) { OnSubAck(s, id, qos); };
  // Waiting for the UNSUBACK keeps the unsubscription ahead of the
  // disconnect at the cost of a round trip, not of a fixed pause.
  MQTTClient->OnUnSubAck = [this](MqttClient *s, int id) { OnUnSubAck(s, id); };
  MQTTClient->OnTooLargePublish = [this](MqttClient *s, uint32_t n) { OnTooLargePublish(s, n); };
}

bool MqttLink::OpenMQTT() {
  // The waits below run other handlers; one of them must not start a second
  // exchange on this link while the first still needs its client.
  if (wait_.Waiting()) return false;
  mqtt_sub = false;
  mqtt_ready = false;
  mqtt_conn = false;
  MqttClientInit();
  if (!MQTTClient->Connect()) {
    ReleaseClient();
    return false;
  }
  mqtt_conn = true;
  // MQTT lets a client go on right after CONNECT; the broker takes the
  // packets in order, and one that refuses the connection closes it, so the
  // SUBACK never comes. Not waiting for CONNACK first saves a round trip.
  MQTTClient->Subscribe(ReplyTopic());
  wait_.Until([this] { return mqtt_sub; }, uint32_t(times_.subAckWait));
  if (!mqtt_sub) {
    // The exchange will not call CloseMQTT: do not leave the connection open.
    MQTTClient->Disconnect();
    ReleaseClient();
    return false;
  }
  mqtt_ready = true;
  return true;
}

bool MqttLink::WriteMQTT(const char *text, int len) {
  mqttmsg.clear();
  mqttmsgTooLong = false;
  const QByteArray sPayload(text, std::max(len, 0));
  mqtt_pub = MQTTClient && MQTTClient->Publish(RequestTopic(), sPayload);
  return true;
}

protocol::LinkAnswer MqttLink::ReadMQTT(uint32_t capacity) {
  using protocol::Outcome;
  wait_.Until([this] { return !mqttmsg.isEmpty() || mqttmsgTooLong; }, uint32_t(times_.replyWait),
              uint32_t(times_.replyCheck));
  if (mqttmsgTooLong || uint32_t(mqttmsg.size()) > capacity)
    return {Outcome::ReplyTooLong, {}, protocol::ReplyTooLongText()};
  if (mqttmsg.isEmpty())
    return {Outcome::NoReply, {}, protocol::NoReplyText(std::chrono::milliseconds(times_.replyWait))};
  return {Outcome::Ok, mqttmsg, {}};
}

protocol::LinkAnswer MqttLink::Exchange(const QByteArray &text, std::chrono::milliseconds) {
  if (!OpenMQTT()) return {protocol::Outcome::NotConnected, {}, NotConnectedText()};
  WriteMQTT(text.constData(), int(text.size()));
  protocol::LinkAnswer answer = ReadMQTT(uint32_t(protocol::kMaxReplyPayload));
  CloseMQTT();
  return answer;
}

QString MqttLink::NotConnectedText() const {
  if (!mqtt_conn)
    return Tr::tr(
               "The Internet service %1 cannot be reached; please check the "
               "network and try again")
        .arg(brokerHost_);
  return Tr::tr(
             "The Internet service %1 did not accept the connection; please "
             "try again later")
      .arg(brokerHost_);
}

void MqttLink::CloseMQTT() {
  if (!MQTTClient) return;
  mqtt_unsub = false;
  MQTTClient->Unsubscribe(ReplyTopic());
  wait_.Until([this] { return mqtt_unsub; }, uint32_t(times_.unsubAckWait));
  if (MQTTClient) MQTTClient->Disconnect();
  ReleaseClient();
  mqtt_ready = false;
}

void MqttLink::OnConnAck(MqttClient *, int ReturnCode) {
  Q_UNUSED(ReturnCode);  // a refusal shows as a missing SUBACK
}

void MqttLink::OnSubAck(MqttClient *, int, int) {
  mqtt_sub = true;
  wait_.Wake();
}

void MqttLink::OnPublish(MqttClient *, const QByteArray &, const QByteArray &payload) {
  // Every message replaces the last; the reader takes what is there when it
  // first finds something.
  mqttmsg = payload;
  mqttmsgTooLong = false;
  wait_.Wake();
}

void MqttLink::OnTooLargePublish(MqttClient *, uint32_t) {
  mqttmsg.clear();
  mqttmsgTooLong = true;
  wait_.Wake();
}

void MqttLink::OnPingResp(MqttClient *) {}

void MqttLink::OnUnSubAck(MqttClient *, int) {
  mqtt_unsub = true;
  wait_.Wake();
}

void MqttLink::ReleaseClient() { MQTTClient.reset(); }

}  // namespace links
