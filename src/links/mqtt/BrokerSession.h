#pragma once
// One broker connection that carries the requests to many boxes: it
// subscribes to every box's reply topic ("SERIAL@return", many filters per
// SUBSCRIBE), publishes each bare JSON request on the box's topic ("SERIAL")
// and hands each reply to the exchange waiting for that box. At most a set
// number of requests are out at once, each with its own time-out, so a box
// that never answers costs its own wait and nothing else.
//
// The connection lives on a thread of its own; exchanges are called from
// any number of threads and block only their caller. When the broker drops
// the connection, the session connects again with a growing pause and
// subscribes again; requests that were out then come back as failed (their
// box may have acted on them), requests not yet sent wait for the new
// connection within their own bound. Closing unsubscribes every topic.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/Cancellation.h"
#include "platform/Wakeup.h"
#include "protocol/Link.h"

namespace links {

// The broker's port for TLS when none is given.
inline constexpr uint16_t kBrokerTlsPort = 8883;

// Where the broker is and who we are to it.
struct BrokerSettings {
  QString host;
  uint16_t port = 0;  // 0: none given, the usual one for the connection (PortToUse)
  QByteArray user;
  QByteArray password;
  // TLS to the broker when set: its certificate must chain to a
  // certificate authority in this PEM file and name the host.
  QString caFile;

  bool UsesTls() const { return !caFile.isEmpty(); }
  uint16_t PortToUse() const;
};

// The tool's own broker and credentials.
BrokerSettings DefaultBrokerSettings();

struct BrokerSessionTimes {
  int connectWait = 5000;   // the name look-up and TCP connect
  int subAckWait = 10000;   // from CONNECT sent to the last SUBACK
  int replyWait = 5000;     // from a request published to its reply
  int unsubAckWait = 1000;  // for the UNSUBACKs when the session closes
  int firstRetry = 200;     // the first pause before connecting again; doubles
  int longestRetry = 10000;
  int pingEvery = 20000;  // a PINGREQ after this long without sending
};

inline constexpr int kDefaultInFlight = 64;

class BrokerSession {
 public:
  // serials: every box the session may be asked for; their reply topics
  // are subscribed at once, and exchanges for other serials are refused.
  // Connecting starts at once, on the session's thread.
  BrokerSession(BrokerSettings settings, const QList<QByteArray> &serials, int inFlight = kDefaultInFlight,
                BrokerSessionTimes times = {});
  ~BrokerSession();  // Close()
  BrokerSession(const BrokerSession &) = delete;
  BrokerSession &operator=(const BrokerSession &) = delete;

  // Any thread. Sends text to the box and waits for its reply: Ok with the
  // reply text, NotConnected when the broker could not be reached (or did
  // not take us) in time, NoReply when the box kept silent for replyWait,
  // LinkFailed when the broker dropped the connection after the request
  // went out, ReplyTooLong, Cancelled (within moments of cancel). One
  // exchange per box at a time: a second waits for the first.
  protocol::LinkAnswer Exchange(const QByteArray &serial, const QByteArray &text,
                                const platform::Cancellation &cancel = platform::Cancellation::Never());

  // Unsubscribes (waiting at most unsubAckWait), disconnects and ends the
  // session's thread; exchanges still waiting end as Cancelled.
  void Close();

  // How often the session has connected (for tests of the reconnection).
  int Connections() const;
  const BrokerSettings &Settings() const { return settings_; }

 private:
  struct Pending;
  void Run();
  enum class Opened { Subscribed, Unreachable, Refused, Insecure };
  // Insecure: the TLS handshake failed, why says how.
  Opened ConnectAndSubscribe(class MqttClient &client, QString &why);
  void Serve(class MqttClient &client);
  void Unsubscribe(class MqttClient &client);
  void FailWaiting(bool sentOnly, const protocol::LinkAnswer &answer);
  void Finish(Pending &p, protocol::LinkAnswer answer);
  void ExpireDue(std::chrono::steady_clock::time_point now);
  std::chrono::steady_clock::time_point NextDeadline(std::chrono::steady_clock::time_point fallback);
  bool Closing();

  const BrokerSettings settings_;
  const QSet<QByteArray> known_;
  const QList<QByteArray> serials_;
  const int inFlight_;
  const BrokerSessionTimes times_;

  mutable std::mutex m_;
  std::condition_variable slotFree_;
  QHash<QByteArray, Pending *> pending_;  // by serial: the exchanges admitted
  std::deque<QByteArray> toSend_;         // serials whose request is not out yet
  bool closing_ = false;
  bool connected_ = false;  // subscribed: requests may go out
  // Set while the broker refuses us or was never reached: every exchange
  // comes to this at once.
  std::optional<protocol::LinkAnswer> outOfReach_;
  int connections_ = 0;

  platform::Wakeup wake_;         // new requests, cancelled ones, closing
  platform::Cancellation abort_;  // cuts a connect or send when closing
  std::thread thread_;
};

// A protocol::Link to one box through a shared session: the fleet makes one
// per box, and BoxSession and the commands run over it as over any link.
class BrokerBoxLink : public protocol::Link {
 public:
  BrokerBoxLink(std::shared_ptr<BrokerSession> session, QByteArray serial)
      : session_(std::move(session)), serial_(std::move(serial)) {}
  protocol::LinkKind Kind() const override { return protocol::LinkKind::Internet; }
  protocol::LinkAnswer Exchange(const QByteArray &text, std::chrono::milliseconds) override {
    return session_->Exchange(serial_, text, Watching());
  }

 private:
  std::shared_ptr<BrokerSession> session_;
  QByteArray serial_;
};

}  // namespace links
