/*
 * Holds the texts for people that every link shares, plus the cancellation wrapper around a link's
 * exchange. ExchangeUnlessCancelled records the Cancellation it watches in watching_ and hooks
 * Interrupt to it while Exchange runs. Afterwards it decides which outcome to report when a cancel
 * and a result arrive together.
 */
#include "protocol/Link.h"

#include <QCoreApplication>

#include "protocol/Frame.h"

namespace protocol {

namespace {

// The context this file's texts are translated in.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(LinkOps)
};

}  // namespace

QString ReplyTooLongText() {
  return Tr::tr(
             "The print server's reply is too long (the tool takes at most "
             "%1 bytes)")
      .arg(protocol::kMaxReplyPayload);
}

QString NoReplyText(std::chrono::milliseconds waited) {
  // Rounds up to whole seconds, so 2500 ms reads as 3 s and 1 ms as 1 s.
  const auto seconds = (waited.count() + 999) / 1000;
  return Tr::tr("The print server did not answer within %1 s.").arg(seconds);
}

QString BusyText() {
  return Tr::tr(
      "Another command to the print server is still running; please "
      "wait for it to finish");
}

QString RequestTooLongText(int textBytes) {
  return Tr::tr("The command is too long to send (%1 bytes of text; at most %2 fit)")
      .arg(textBytes)
      .arg(protocol::kMaxPayload);
}

QString CancelledText(bool mayHaveGoneOut) {
  return mayHaveGoneOut ? Tr::tr("Cancelled after the command was sent: the print server may have carried it out.")
                        : Tr::tr("Cancelled before the command reached the print server: nothing was sent.");
}

const platform::Cancellation &Link::Watching() const {
  // watching_ is set only for the length of one ExchangeUnlessCancelled call.
  const platform::Cancellation *cancel = watching_.load();
  return cancel ? *cancel : platform::Cancellation::Never();
}

LinkAnswer Link::ExchangeUnlessCancelled(const QByteArray &request, std::chrono::milliseconds replyWait,
                                         const platform::Cancellation &cancel) {
  // A cancel that arrived before the call sends nothing, and the message says so.
  if (cancel.Cancelled()) return LinkAnswer{Outcome::Cancelled, {}, CancelledText(false)};
  watching_.store(&cancel);
  LinkAnswer answer;
  {
    // The hook is scoped to the inner block, so it is released before watching_ is cleared.
    const platform::Cancellation::Hook hook = cancel.OnCancel([this] { Interrupt(); });
    answer = Exchange(request, replyWait);
  }
  watching_.store(nullptr);
  // A reply that made it counts; a link that says itself how far the request
  // got is believed; anything else after a cancel is the cancel.
  if (answer.outcome == Outcome::Ok || answer.outcome == Outcome::Cancelled || !cancel.Cancelled()) return answer;
  // After a cancel, only NotConnected shows that nothing went out. Any other failure may come
  // after the request was sent, so the message warns that the box may have carried it out.
  return LinkAnswer{Outcome::Cancelled, {}, CancelledText(answer.outcome != Outcome::NotConnected)};
}

}  // namespace protocol
