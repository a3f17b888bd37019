#pragma once
// One conversation with one box: its link, the command in flight, and where
// the exchanges run. Commands (protocol/Commands.h) take a session and
// return a Reply. Sessions share nothing: several may run at once, each on
// its own thread; one session runs one command at a time.
#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

#include "protocol/Link.h"

namespace protocol {

struct Reply {
  Outcome outcome = Outcome::NoReply;
  QByteArray text;  // the reply text (Ok only): up to its first zero byte
  QString message;  // why it failed, for people; empty on Ok

  bool Ok() const { return outcome == Outcome::Ok; }
  // The reply text as UTF-8, the narrow code page here.
  QString Text() const { return QString::fromUtf8(text); }
  // The request reached the box: it answered, or it went out and the box
  // said nothing (commands after which the box drops its network).
  bool Sent() const { return outcome == Outcome::Ok || outcome == Outcome::NoReply; }
};

class BoxSession : public std::enable_shared_from_this<BoxSession> {
 public:
  // Exchanges run on the calling thread: a window calls from a request's
  // own thread, never from its own.
  explicit BoxSession(std::shared_ptr<Link> link);
  BoxSession(const BoxSession&) = delete;
  BoxSession& operator=(const BoxSession&) = delete;

  // Sends the request text (framed where the link wants frames) and returns
  // the reply. A session owned by a shared_ptr stays alive until Send
  // returns, even when its owner lets go of it meanwhile (a window that
  // connects elsewhere while a command waits). A second command while one is running is refused as Busy, a
  // text longer than a frame takes as RequestTooLong; neither reaches the
  // link.
  Reply Send(const QByteArray& text, std::chrono::milliseconds replyWait);

  // The cancellation the commands sent from now on watch: a request sets
  // its own, on its thread, before its first command.
  void Watch(std::shared_ptr<const platform::Cancellation> cancel);

  LinkKind Kind() const { return link_->Kind(); }
  bool InFlight() const { return inFlight_.load(); }
  Link& link() { return *link_; }

 private:
  std::shared_ptr<Link> link_;
  std::atomic<bool> inFlight_{false};
  std::mutex watchMutex_;
  std::shared_ptr<const platform::Cancellation> watching_;
};

}  // namespace protocol
