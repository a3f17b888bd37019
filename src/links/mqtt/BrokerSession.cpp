/*
 * Runs one MQTT connection on its own thread and lets other threads exchange a request and its
 * reply with any box given at construction. Exchange puts a Pending from its own stack into
 * pending_ and its serial into toSend_, wakes the thread and waits. Run connects and subscribes to
 * every box's reply topic in batches, and Serve then publishes the queued requests and matches
 * replies by topic. All shared state is guarded by m_, and every Pending leaves pending_ before
 * its Exchange returns. Failed connections are retried after a growing pause until Close.
 */
#include "BrokerSession.h"

#include <QCoreApplication>
#include <QSet>
#include <algorithm>
#include <vector>

#include "MqttClient.h"
#include "MqttLink.h"
#include "protocol/Frame.h"

namespace links {

namespace {

// The one-box link's context: the same texts, translated once.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(MqttLink)
};

using Clock = std::chrono::steady_clock;
using protocol::LinkAnswer;
using protocol::Outcome;
using Status = MqttClient::Status;

// Filters per SUBSCRIBE: a few kilobytes a packet, so a thousand boxes cost
// a handful of packets and one round trip.
constexpr qsizetype kFiltersPerPacket = 200;
// Each box replies on its serial plus this suffix, and the subscription filters are built the same
// way.
constexpr char kReplySuffix[] = "@return";

// Milliseconds left until when, kept between 0 and one day. A deadline already passed gives 0, and
// one 1500 ms ahead gives 1500.
int MsUntil(Clock::time_point when) {
  return int(std::clamp<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(when - Clock::now()).count(),
                                   0, 24 * 3600 * 1000));
}

// Groups reply-topic filters at kFiltersPerPacket per packet. For example, 450 serials give
// batches of 200, 200 and 50. No serials give no batches, so nothing is subscribed.
QList<QList<QByteArray>> Batches(const QList<QByteArray> &serials) {
  QList<QList<QByteArray>> out;
  for (qsizetype i = 0; i < serials.size(); i += kFiltersPerPacket) {
    QList<QByteArray> batch;
    for (qsizetype j = i; j < std::min(serials.size(), i + kFiltersPerPacket); ++j)
      batch.append(serials[j] + kReplySuffix);
    out.append(batch);
  }
  return out;
}

// Why a TLS connection to host was not made, for the person who set it up.
QString TlsFailureText(const MqttClient &client, const BrokerSettings &settings) {
  using Failure = platform::TlsStream::Failure;
  const QString &host = settings.host;
  // Failure::None gives an empty text, which ConnectAndSubscribe reads as a broker that could not
  // be reached rather than one it cannot trust.
  switch (client.TlsFailure()) {
    case Failure::None:
      break;
    case Failure::Unavailable:
      return Tr::tr("TLS to the broker is not available in this build");
    case Failure::CaFileUnusable:
      return Tr::tr("The CA file %1 cannot be used: %2").arg(settings.caFile, client.ErrorText());
    case Failure::NotTrusted:
      return Tr::tr(
                 "The Internet service %1 cannot be reached securely: certificate not trusted (not signed by a "
                 "certificate authority in %2)")
          .arg(host, settings.caFile);
    case Failure::HostMismatch:
      return Tr::tr(
                 "The Internet service %1 cannot be reached securely: host name mismatch (the certificate is not "
                 "made out to %1)")
          .arg(host);
    case Failure::Certificate:
      return Tr::tr("The Internet service %1 cannot be reached securely: its certificate was refused (%2)")
          .arg(host, client.ErrorText());
    case Failure::Handshake:
      return Tr::tr("The Internet service %1 cannot be reached securely: the TLS handshake failed (%2)")
          .arg(host, client.ErrorText());
  }
  return {};
}

}  // namespace

uint16_t BrokerSettings::PortToUse() const {
  // A port of 0 means the default one, which depends on whether TLS is used.
  if (port != 0) return port;
  return UsesTls() ? kBrokerTlsPort : MqttLinkConfig::kBrokerPort;
}

BrokerSettings DefaultBrokerSettings() {
  // Port 0 leaves the choice of port to PortToUse.
  return {MqttLinkConfig::DefaultBrokerHost(), 0, MqttLinkConfig::kUser, MqttLinkConfig::kPassword, {}};
}

// Lives on the stack of the Exchange that made it. pending_ holds only a pointer to it, under m_,
// and the deadline in force is sendBy until it is sent and replyBy after.
struct BrokerSession::Pending {
  QByteArray serial;
  QByteArray text;
  Clock::time_point sendBy;   // still not out then: the broker is out of reach
  Clock::time_point replyBy;  // once out
  bool sent = false;
  bool done = false;
  bool cancelled = false;
  LinkAnswer answer;
  std::condition_variable changed;
};

// known_ removes duplicate serials and serials_ lists them once each. inFlight is at least 1, so 0
// becomes 1. The thread starts last, once every member it reads is set.
BrokerSession::BrokerSession(BrokerSettings settings, const QList<QByteArray> &serials, int inFlight,
                             BrokerSessionTimes times)
    : settings_(std::move(settings)),
      known_(serials.begin(), serials.end()),
      serials_(known_.values()),
      inFlight_(std::max(1, inFlight)),
      times_(times) {
  thread_ = std::thread([this] { Run(); });
}

// Close joins the thread, so Run is finished before any member it uses is destroyed.
BrokerSession::~BrokerSession() { Close(); }

int BrokerSession::Connections() const {
  const std::lock_guard<std::mutex> hold(m_);
  return connections_;
}

// Takes m_, so it must not be called while m_ is held.
bool BrokerSession::Closing() {
  const std::lock_guard<std::mutex> hold(m_);
  return closing_;
}

void BrokerSession::Close() {
  bool connected = false;
  {
    const std::lock_guard<std::mutex> hold(m_);
    closing_ = true;
    connected = connected_;
    slotFree_.notify_all();
  }
  // A connect under way would hold the close up for its whole bound; a
  // session already subscribed gets to unsubscribe.
  if (!connected) abort_.Cancel();
  wake_.Signal();
  // After the join, Run's last FailWaiting has answered everything still waiting with Cancelled.
  if (thread_.joinable()) thread_.join();
}

// Blocks until the reply, a deadline, a cancellation or Close.
LinkAnswer BrokerSession::Exchange(const QByteArray &serial, const QByteArray &text,
                                   const platform::Cancellation &cancel) {
  Pending p;
  p.serial = serial;
  p.text = text;
  // Made before m_ is taken: a cancellation that has already happened runs
  // the hook at once, on this thread.
  const platform::Cancellation::Hook hook = cancel.OnCancel([this, &p] {
    {
      const std::lock_guard<std::mutex> hold(m_);
      p.cancelled = true;
      p.changed.notify_all();
      slotFree_.notify_all();
    }
    wake_.Signal();
  });
  std::unique_lock<std::mutex> lock(m_);
  // Allows at most inFlight requests at once and only one per box, since replies are told apart by
  // serial alone.
  slotFree_.wait(
      lock, [&] { return p.cancelled || closing_ || (pending_.size() < inFlight_ && !pending_.contains(serial)); });
  if (p.cancelled || closing_) return {Outcome::Cancelled, {}, protocol::CancelledText(false)};
  // No reply topic was subscribed for a serial the session was not built with.
  if (!known_.contains(serial))
    return {Outcome::NotConnected,
            {},
            Tr::tr("The Internet service was not asked for the print server %1").arg(QString::fromUtf8(serial))};
  // After a refusal, an untrusted TLS setup or a broker never reached, requests are answered at
  // once until a later subscription succeeds.
  if (outOfReach_) return *outOfReach_;
  // For example, with connectWait 5000 and subAckWait 3000, an unsent request fails as not
  // connected 8 s from now.
  p.sendBy = Clock::now() + std::chrono::milliseconds(times_.connectWait + times_.subAckWait);
  pending_.insert(serial, &p);
  toSend_.push_back(serial);
  lock.unlock();
  wake_.Signal();
  lock.lock();
  p.changed.wait(lock, [&] { return p.done || p.cancelled; });
  // A cancelled request removes its own entry because p is about to go out of scope. Its serial
  // may still be in toSend_, but Serve skips it because pending_ no longer has it.
  if (!p.done) {
    pending_.remove(serial);
    slotFree_.notify_all();
    return {Outcome::Cancelled, {}, protocol::CancelledText(p.sent)};
  }
  return p.answer;
}

// Called with m_ held. Removing the entry frees a slot for the waiters in Exchange.
void BrokerSession::Finish(Pending &p, LinkAnswer answer) {
  p.answer = std::move(answer);
  p.done = true;
  pending_.remove(p.serial);
  p.changed.notify_all();
  slotFree_.notify_all();
}

void BrokerSession::ExpireDue(Clock::time_point now) {
  const std::lock_guard<std::mutex> hold(m_);
  std::vector<Pending *> due;
  // Due entries are gathered first because Finish removes them from pending_, which cannot be done
  // while iterating over it.
  for (Pending *p : std::as_const(pending_))
    if (!p->done && now >= (p->sent ? p->replyBy : p->sendBy)) due.push_back(p);
  for (Pending *p : due) {
    if (p->sent)
      Finish(*p, {Outcome::NoReply, {}, protocol::NoReplyText(std::chrono::milliseconds(times_.replyWait))});
    else
      Finish(*p, {Outcome::NotConnected,
                  {},
                  Tr::tr("The Internet service %1 cannot be reached; please check the network and try again")
                      .arg(settings_.host)});
  }
}

Clock::time_point BrokerSession::NextDeadline(Clock::time_point fallback) {
  const std::lock_guard<std::mutex> hold(m_);
  Clock::time_point next = fallback;
  // The earliest of fallback and each request's current deadline.
  for (const Pending *p : std::as_const(pending_)) next = std::min(next, p->sent ? p->replyBy : p->sendBy);
  return next;
}

void BrokerSession::FailWaiting(bool sentOnly, const LinkAnswer &answer) {
  const std::lock_guard<std::mutex> hold(m_);
  std::vector<Pending *> failed;
  for (Pending *p : std::as_const(pending_))
    if (!sentOnly || p->sent) failed.push_back(p);
  for (Pending *p : failed) Finish(*p, answer);
}

// Runs on thread_ only, from construction until Close.
void BrokerSession::Run() {
  int retryMs = 0;
  bool everSubscribed = false;
  for (;;) {
    Opened opened = Opened::Unreachable;
    QString insecure;
    {
      // A new client for each attempt; leaving the block destroys it and drops the connection.
      MqttClient client(settings_.host, settings_.PortToUse(), wake_.Fd());
      client.CutWith(&abort_);
      client.UseTls(settings_.caFile);
      opened = ConnectAndSubscribe(client, insecure);
      if (opened == Opened::Subscribed) {
        everSubscribed = true;
        retryMs = 0;
        Serve(client);
        if (Closing()) {
          Unsubscribe(client);
          client.Disconnect();
          break;
        }
        // The replies to these may never come; their boxes may have acted.
        FailWaiting(
            true,
            {Outcome::LinkFailed, {}, Tr::tr("The Internet service %1 closed the connection").arg(settings_.host)});
      }
    }
    if (Closing()) break;
    // A broker that refuses us, one whose TLS we cannot trust, or one never
    // reached, fails what waits and what comes at once: no box of the run
    // would fare better. One that dropped us after taking us is given the
    // requests' own bounds to come back.
    if (opened == Opened::Refused || opened == Opened::Insecure || (opened == Opened::Unreachable && !everSubscribed)) {
      const LinkAnswer answer =
          opened == Opened::Insecure ? LinkAnswer{Outcome::NotConnected, {}, insecure}
          : opened == Opened::Refused
              ? LinkAnswer{Outcome::NotConnected,
                           {},
                           Tr::tr("The Internet service %1 did not accept the connection; please try again later")
                               .arg(settings_.host)}
              : LinkAnswer{Outcome::NotConnected,
                           {},
                           Tr::tr("The Internet service %1 cannot be reached; please check the network and try again")
                               .arg(settings_.host)};
      {
        const std::lock_guard<std::mutex> hold(m_);
        // Makes new Exchanges return this answer at once, without being queued.
        outOfReach_ = answer;
      }
      FailWaiting(false, answer);
    }
    // Again after a pause that grows, so a broker that is down or
    // restarting is not hammered.
    retryMs = retryMs == 0 ? times_.firstRetry : std::min(retryMs * 2, times_.longestRetry);
    const auto retryAt = Clock::now() + std::chrono::milliseconds(retryMs);
    // Wakes at each request deadline during the pause to expire it, and at once when Close sets
    // closing_.
    while (Clock::now() < retryAt && !Closing()) {
      const int waitMs = MsUntil(NextDeadline(retryAt));
      std::unique_lock<std::mutex> lock(m_);
      slotFree_.wait_for(lock, std::chrono::milliseconds(waitMs), [this] { return closing_; });
      lock.unlock();
      ExpireDue(Clock::now());
    }
    if (Closing()) break;
  }
  // Answers whatever is left, so no Exchange is left waiting once the thread has ended.
  FailWaiting(false, {Outcome::Cancelled, {}, protocol::CancelledText(true)});
}

BrokerSession::Opened BrokerSession::ConnectAndSubscribe(MqttClient &client, QString &why) {
  const MqttClient::Identity who{MqttLink::NewClientId(), settings_.user, settings_.password};
  if (client.Connect(who, times_.connectWait) != Status::Done) {
    // A TLS failure makes the broker untrusted; any other failure counts as a broker not reached.
    why = TlsFailureText(client, settings_);
    return why.isEmpty() ? Opened::Unreachable : Opened::Insecure;
  }
  // The SUBSCRIBEs follow the CONNECT without waiting for the CONNACK: the
  // broker takes packets in order, and one that refuses us hangs up.
  QSet<int> unconfirmed;
  for (const QList<QByteArray> &batch : Batches(serials_)) {
    uint16_t id = 0;
    if (client.Subscribe(batch, id) != Status::Done) return Opened::Unreachable;
    unconfirmed.insert(id);
  }
  const auto deadline = Clock::now() + std::chrono::milliseconds(times_.subAckWait);
  while (!unconfirmed.isEmpty()) {
    MqttClient::Incoming packet;
    // Bounded by the earliest request deadline as well, so ExpireDue runs on time even while
    // waiting here.
    const Status got = client.Receive(packet, MsUntil(NextDeadline(deadline)));
    ExpireDue(Clock::now());
    if (got == Status::Cancelled) {
      // Clears the wake-up that Exchange or Close signalled, so the next receive does not return
      // at once.
      wake_.Clear();
      if (Closing()) return Opened::Unreachable;
      continue;
    }
    if (got == Status::TimedOut) {
      if (Clock::now() >= deadline) return Opened::Refused;
      continue;
    }
    // A broker that hangs up before confirming has refused us.
    if (got != Status::Done) return Opened::Refused;
    int id = 0, code = 0;
    QByteArray codes;
    // A CONNACK with code 0 simply lets the loop go on.
    if (packet.type == mqtt::PacketType::ConnAck && mqtt::ParseConnAck(packet.body, code) && code != 0)
      return Opened::Refused;
    if (packet.type == mqtt::PacketType::SubAck && mqtt::ParseSubAckCodes(packet.body, id, codes))
      unconfirmed.remove(id);
  }
  const std::lock_guard<std::mutex> hold(m_);
  // Once connected_ is set, Close lets the session unsubscribe instead of cutting it short, and
  // outOfReach_ no longer answers new requests.
  connected_ = true;
  outOfReach_.reset();
  ++connections_;
  return Opened::Subscribed;
}

void BrokerSession::Serve(MqttClient &client) {
  auto lastSent = Clock::now();
  // Clearing connected_ makes a later Close abort at once instead of waiting to unsubscribe.
  const auto lost = [this] {
    const std::lock_guard<std::mutex> hold(m_);
    connected_ = false;
  };
  for (;;) {
    for (;;) {
      QByteArray topic, text;
      {
        const std::lock_guard<std::mutex> hold(m_);
        if (closing_) return;
        if (toSend_.empty()) break;
        const QByteArray serial = toSend_.front();
        toSend_.pop_front();
        Pending *p = pending_.value(serial);
        if (!p || p->sent) continue;  // cancelled meanwhile, or a stale entry
        p->sent = true;
        // The reply deadline starts when the request is published.
        p->replyBy = Clock::now() + std::chrono::milliseconds(times_.replyWait);
        topic = serial;
        text = p->text;
      }
      // p is already marked as sent, so Run's FailWaiting(true) answers it as LinkFailed.
      if (client.Publish(topic, text) != Status::Done) return lost();
      lastSent = Clock::now();
    }
    const auto now = Clock::now();
    ExpireDue(now);
    // A PINGREQ goes out once pingEvery has passed with no packet sent.
    const auto pingAt = lastSent + std::chrono::milliseconds(times_.pingEvery);
    if (now >= pingAt) {
      if (client.PingReq() != Status::Done) return lost();
      lastSent = now;
      continue;
    }
    MqttClient::Incoming packet;
    switch (client.Receive(packet, MsUntil(NextDeadline(pingAt)))) {
      case Status::Done:
        break;
      case Status::Cancelled:
        wake_.Clear();
        continue;
      case Status::TimedOut:
        continue;
      case Status::Closed:
      case Status::Failed:
        return lost();
    }
    QByteArray topic, payload;
    if (packet.type != mqtt::PacketType::Publish || packet.tooLarge || !mqtt::ParsePublish(packet.body, topic, payload))
      continue;
    if (!topic.endsWith(kReplySuffix)) continue;
    // sizeof counts the terminator, so 7 characters are cut: ABC@return becomes ABC.
    topic.chop(qsizetype(sizeof kReplySuffix - 1));
    const std::lock_guard<std::mutex> hold(m_);
    Pending *p = pending_.value(topic);
    // A reply for a box not asked now (a second answer, a late one, a box
    // another copy of the tool asked) is no reply to anything of ours.
    if (!p || !p->sent || p->done) continue;
    // A reply longer than kMaxReplyPayload is answered as too long instead of being passed on.
    if (std::size_t(payload.size()) > protocol::kMaxReplyPayload)
      Finish(*p, {Outcome::ReplyTooLong, {}, protocol::ReplyTooLongText()});
    else
      Finish(*p, {Outcome::Ok, payload, {}});
  }
}

// Unsubscribing is best effort: the first failed send or receive ends it.
void BrokerSession::Unsubscribe(MqttClient &client) {
  QSet<int> unconfirmed;
  for (const QList<QByteArray> &batch : Batches(serials_)) {
    uint16_t id = 0;
    if (client.Unsubscribe(batch, id) != Status::Done) return;
    unconfirmed.insert(id);
  }
  // Waiting for the UNSUBACKs keeps the unsubscriptions ahead of the
  // disconnect, at the cost of one round trip.
  const auto deadline = Clock::now() + std::chrono::milliseconds(times_.unsubAckWait);
  while (!unconfirmed.isEmpty()) {
    MqttClient::Incoming packet;
    // Waits no longer than unsubAckWait in total, since the bound is never moved.
    const Status got = client.Receive(packet, MsUntil(deadline));
    if (got == Status::Cancelled) {
      wake_.Clear();
      continue;
    }
    if (got != Status::Done) return;
    int id = 0;
    if (packet.type == mqtt::PacketType::UnsubAck && mqtt::ParseUnsubAck(packet.body, id)) unconfirmed.remove(id);
  }
}

}  // namespace links
