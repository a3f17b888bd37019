/*
 * Runs one command at a time over a session's link. Over-long and concurrent requests are refused
 * before anything is sent. Replies are framed or bare as the link wants. The cancellation is read
 * under a mutex, since Watch may come from another thread.
 */
#include "protocol/BoxSession.h"

#include <algorithm>
#include <utility>

#include "protocol/Frame.h"

namespace protocol {

namespace {

// Bare text ends at its first zero byte, as a frame's payload does.
QByteArray BareText(const QByteArray &bytes) {
  // For example, "ok\0junk" gives "ok".
  const int end = bytes.indexOf('\0');
  return end < 0 ? bytes : bytes.left(end);
}

}  // namespace

BoxSession::BoxSession(std::shared_ptr<Link> link) : link_(std::move(link)) {}

void BoxSession::Watch(std::shared_ptr<const platform::Cancellation> cancel) {
  const std::lock_guard<std::mutex> hold(watchMutex_);
  watching_ = std::move(cancel);
}

Reply BoxSession::Send(const QByteArray &text, std::chrono::milliseconds replyWait) {
  // Checked before the busy flag, so a refused text never marks the session busy.
  if (std::size_t(text.size()) > protocol::kMaxPayload)
    return Reply{Outcome::RequestTooLong, {}, RequestTooLongText(int(text.size()))};
  // Nested event loops of a window may start a second command while the
  // first one waits.
  if (inFlight_.exchange(true)) return Reply{Outcome::Busy, {}, BusyText()};
  // Holds nothing when the session is not owned by a shared_ptr.
  const std::shared_ptr<BoxSession> keepAlive = weak_from_this().lock();
  // Clears the busy flag on every return path below.
  struct Release {
    std::atomic<bool> &flag;
    ~Release() { flag.store(false); }
  } release{inFlight_};

  const bool framed = link_->Framed();
  const QByteArray request = framed ? protocol::BuildFrame(text) : text;
  std::shared_ptr<const platform::Cancellation> cancel;
  {
    const std::lock_guard<std::mutex> hold(watchMutex_);
    // A copy is taken, so a Watch made during the exchange neither changes nor frees the
    // cancellation in use.
    cancel = watching_;
  }
  const LinkAnswer answer =
      link_->ExchangeUnlessCancelled(request, replyWait, cancel ? *cancel : platform::Cancellation::Never());
  if (answer.outcome != Outcome::Ok) return Reply{answer.outcome, {}, answer.message};
  if (framed) return Reply{Outcome::Ok, protocol::FramePayloadText(answer.bytes), {}};
  // A bare reply is cut to kMaxReplyPayload bytes first, then at its first zero byte.
  return Reply{Outcome::Ok, BareText(answer.bytes.left(int(protocol::kMaxReplyPayload))), {}};
}

}  // namespace protocol
