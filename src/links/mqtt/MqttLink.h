#pragma once
// The Internet link: every exchange opens a fresh MQTT connection to the
// broker, subscribes to "<device id>@return", publishes the bare JSON request
// to "<device id>", waits for one reply and closes again. An exchange runs on
// the calling thread (a worker), waiting on its socket with poll(); Cancel
// ends it from any thread.
#include <QByteArray>
#include <QString>
#include <chrono>
#include <cstddef>
#include <mutex>

#include "MqttClient.h"
#include "platform/Wakeup.h"
#include "protocol/Link.h"

namespace links {

namespace MqttLinkConfig {
// Fixed in the program; a deployment picks its broker when it configures the
// build (RUZE_MQTT_BROKER).
QString DefaultBrokerHost();
inline constexpr uint16_t kBrokerPort = 61613;
// Each connection's client id is this and a random part (the broker keeps
// one connection per id).
inline constexpr char kClientIdPrefix[] = "ruze3-";
inline constexpr char kUser[] = "xyr";
inline constexpr char kPassword[] = "xyr@mqtt-password-00001";
}  // namespace MqttLinkConfig

// The waits of one exchange, in milliseconds.
struct MqttLinkTimes {
  int connectWait = 5000;   // the broker's name look-up and TCP connect
  int subAckWait = 10000;   // from CONNECT sent to SUBACK
  int replyWait = 5000;     // from the request sent to its reply
  int unsubAckWait = 1000;  // for the UNSUBACK, before DISCONNECT
};

class MqttLink : public protocol::Link {
 public:
  // deviceId: the box's serial number, which names its topics.
  explicit MqttLink(QString deviceId, QString brokerHost = MqttLinkConfig::DefaultBrokerHost());
  ~MqttLink() override;
  MqttLink(const MqttLink &) = delete;
  MqttLink &operator=(const MqttLink &) = delete;

  protocol::LinkKind Kind() const override { return protocol::LinkKind::Internet; }
  // Connects and subscribes (NotConnected when that fails), publishes the
  // text, waits for the reply (NoReply, ReplyTooLong), and unsubscribes and
  // disconnects whatever happened. replyWait is not used: the waits are
  // times().
  protocol::LinkAnswer Exchange(const QByteArray &text, std::chrono::milliseconds replyWait) override;
  // Any thread: ends the exchange running now within a few milliseconds
  // (Cancelled); one that starts later runs as usual. A name look-up or TCP
  // connect under way is not cut short: it ends within its own bound.
  void Cancel();

 protected:
  // A request's cancellation ends the exchange as Cancel does.
  void Interrupt() override { Cancel(); }

 public:
  bool ExchangeRunning();

  void SetBrokerHost(const QString &host) { brokerHost_ = host; }
  const QString &BrokerHost() const { return brokerHost_; }
  void SetTimes(const MqttLinkTimes &t) { times_ = t; }
  // The longest reply taken (tests make it small).
  void SetReplyCapacity(std::size_t bytes) { capacity_ = bytes; }

  // "ruze3-" and 17 random letters and digits: 23 characters, the most
  // MQTT 3.1.1 asks every broker to take.
  static QByteArray NewClientId();

 private:
  enum class Opened { Yes, Unreachable, Refused, Cancelled };
  Opened Open(MqttClient &client);
  protocol::LinkAnswer AwaitReply(MqttClient &client);
  void Close(MqttClient &client);
  QByteArray RequestTopic() const;
  QByteArray ReplyTopic() const { return RequestTopic() + "@return"; }
  bool Cancelled();

  QString deviceId_;
  QString brokerHost_;
  MqttLinkTimes times_;
  std::size_t capacity_;
  std::mutex exchange_;  // one exchange at a time
  std::mutex state_;     // guards running_ and cancelled_
  bool running_ = false;
  bool cancelled_ = false;
  platform::Wakeup wake_;  // Cancel makes the client's waits end
};

}  // namespace links
