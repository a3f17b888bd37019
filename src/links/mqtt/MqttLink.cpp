#include "MqttLink.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <algorithm>
#include <cstring>

#include "protocol/Frame.h"

namespace links {

namespace {

// The context this file's texts are translated in.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(MqttLink)
};

using protocol::LinkAnswer;
using protocol::Outcome;
using Status = MqttClient::Status;
using Clock = std::chrono::steady_clock;

int MsLeft(Clock::time_point deadline) {
  return int(
      std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count()));
}

// Reads the broker's packets until one is wanted (Done, in packet) or the
// wait ends some other way.
template <class Wanted>
Status AwaitPacket(MqttClient &client, Clock::time_point deadline, Wanted wanted, MqttClient::Incoming &packet) {
  for (;;) {
    const Status got = client.Receive(packet, MsLeft(deadline));
    if (got != Status::Done || wanted(packet)) return got;
  }
}

}  // namespace

#ifndef RUZE_MQTT_BROKER_HOST
#define RUZE_MQTT_BROKER_HOST "127.0.0.1"
#endif

QString MqttLinkConfig::DefaultBrokerHost() { return QStringLiteral(RUZE_MQTT_BROKER_HOST); }

MqttLink::MqttLink(QString deviceId, QString brokerHost)
    : deviceId_(std::move(deviceId)), brokerHost_(std::move(brokerHost)), capacity_(protocol::kMaxReplyPayload) {}

MqttLink::~MqttLink() = default;

QByteArray MqttLink::NewClientId() {
  static constexpr char kChars[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  QByteArray id(MqttLinkConfig::kClientIdPrefix);
  QRandomGenerator *random = QRandomGenerator::system();
  while (id.size() < 23) id.append(kChars[random->bounded(int(sizeof kChars - 1))]);
  return id;
}

QByteArray MqttLink::RequestTopic() const {
  // Topics are single-byte text; UTF-8 is this system's narrow code page.
  return deviceId_.toUtf8();
}

void MqttLink::Cancel() {
  const std::lock_guard<std::mutex> hold(state_);
  if (!running_) return;
  cancelled_ = true;
  wake_.Signal();
}

bool MqttLink::ExchangeRunning() {
  const std::lock_guard<std::mutex> hold(state_);
  return running_;
}

bool MqttLink::Cancelled() {
  const std::lock_guard<std::mutex> hold(state_);
  return cancelled_;
}

LinkAnswer MqttLink::Exchange(const QByteArray &text, std::chrono::milliseconds) {
  const std::lock_guard<std::mutex> exclusive(exchange_);
  {
    const std::lock_guard<std::mutex> hold(state_);
    running_ = true;
    cancelled_ = false;
    wake_.Clear();
  }
  struct EndRun {
    MqttLink &link;
    ~EndRun() {
      const std::lock_guard<std::mutex> hold(link.state_);
      link.running_ = false;
    }
  } endRun{*this};
  // A request cancelled before this exchange was marked running: Cancel
  // found nothing to end, so it is seen here.
  if (Watching().Cancelled())
    return {Outcome::Cancelled, {}, Tr::tr("Cancelled; nothing was sent to the print server")};

  MqttClient client(brokerHost_, MqttLinkConfig::kBrokerPort, wake_.Fd());
  switch (Open(client)) {
    case Opened::Yes:
      break;
    case Opened::Cancelled:
      client.Disconnect();
      return {Outcome::Cancelled, {}, Tr::tr("Cancelled; nothing was sent to the print server")};
    case Opened::Unreachable:
      return {
          Outcome::NotConnected,
          {},
          Tr::tr("The Internet service %1 cannot be reached; please check the network and try again").arg(brokerHost_)};
    case Opened::Refused:
      // Not left open: the subscription never came.
      client.Disconnect();
      return {Outcome::NotConnected,
              {},
              Tr::tr("The Internet service %1 did not accept the connection; please try again later").arg(brokerHost_)};
  }
  LinkAnswer answer;
  const Status sent = client.Publish(RequestTopic(), text);
  if (sent == Status::Done) {
    answer = AwaitReply(client);
  } else if (sent == Status::TimedOut) {
    answer = {Outcome::LinkFailed, {}, Tr::tr("Sending to the Internet service %1 timed out").arg(brokerHost_)};
  } else {
    answer = {Outcome::LinkFailed,
              {},
              Tr::tr("Sending to the Internet service %1 failed: %2").arg(brokerHost_, client.ErrorText())};
  }
  Close(client);
  return answer;
}

MqttLink::Opened MqttLink::Open(MqttClient &client) {
  const MqttClient::Identity who{NewClientId(), MqttLinkConfig::kUser, MqttLinkConfig::kPassword};
  if (client.Connect(who, times_.connectWait) != Status::Done)
    return Cancelled() ? Opened::Cancelled : Opened::Unreachable;
  // MQTT lets a client go on right after CONNECT; the broker takes the
  // packets in order, and one that refuses the connection closes it. Not
  // waiting for CONNACK first saves a round trip.
  uint16_t subscription = 0;
  if (client.Subscribe(ReplyTopic(), subscription) != Status::Done) return Opened::Refused;
  const auto deadline = Clock::now() + std::chrono::milliseconds(times_.subAckWait);
  MqttClient::Incoming packet;
  const Status confirmed = AwaitPacket(
      client, deadline,
      [&](const MqttClient::Incoming &p) {
        int id = 0, qos = 0;
        return p.type == mqtt::PacketType::SubAck && mqtt::ParseSubAck(p.body, id, qos) && id == subscription;
      },
      packet);
  if (confirmed == Status::Done) return Opened::Yes;
  if (confirmed == Status::Cancelled) return Opened::Cancelled;
  return Opened::Refused;  // no confirmation in time, or the broker hung up (a refusal)
}

LinkAnswer MqttLink::AwaitReply(MqttClient &client) {
  // The first message on the reply topic is the reply.
  const auto deadline = Clock::now() + std::chrono::milliseconds(times_.replyWait);
  MqttClient::Incoming packet;
  QByteArray topic, payload;
  const Status got = AwaitPacket(
      client, deadline,
      [&](const MqttClient::Incoming &p) {
        return p.type == mqtt::PacketType::Publish && (p.tooLarge || mqtt::ParsePublish(p.body, topic, payload));
      },
      packet);
  switch (got) {
    case Status::Done:
      break;
    case Status::Cancelled:
      return {Outcome::Cancelled, {}, Tr::tr("Cancelled; the request had gone to the print server")};
    case Status::Closed:
      return {Outcome::LinkFailed, {}, Tr::tr("The Internet service %1 closed the connection").arg(brokerHost_)};
    case Status::TimedOut:
    case Status::Failed:
      return {Outcome::NoReply, {}, protocol::NoReplyText(std::chrono::milliseconds(times_.replyWait))};
  }
  if (packet.tooLarge || std::size_t(payload.size()) > capacity_)
    return {Outcome::ReplyTooLong, {}, protocol::ReplyTooLongText()};
  return {Outcome::Ok, payload, {}};
}

void MqttLink::Close(MqttClient &client) {
  uint16_t unsubscription = 0;
  // A cancelled exchange waits for nothing more; otherwise waiting for the
  // UNSUBACK keeps the unsubscription ahead of the disconnect at the cost
  // of a round trip, not of a fixed pause.
  if (!Cancelled() && client.Unsubscribe(ReplyTopic(), unsubscription) == Status::Done) {
    MqttClient::Incoming packet;
    AwaitPacket(
        client, Clock::now() + std::chrono::milliseconds(times_.unsubAckWait),
        [&](const MqttClient::Incoming &p) {
          int id = 0;
          return p.type == mqtt::PacketType::UnsubAck && mqtt::ParseUnsubAck(p.body, id) && id == unsubscription;
        },
        packet);
  }
  client.Disconnect();
}

}  // namespace links
