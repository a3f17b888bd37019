/*
 * Lets work running off the window's thread put a yes-or-no question to the user and wait for the
 * answer. The question runs through onWindow, and the answer comes back through a shared record.
 * Cancellation wakes the waiting thread too.
 */
#include "BoxRequest.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "util/MsgDlg.h"

namespace protocol {

bool WorkRequest::Ask(std::function<void(std::function<void(bool)> give)> ask) const {
  struct Answer {
    std::mutex m;
    std::condition_variable given;
    std::optional<bool> value;
    void Give(bool v) {
      const std::lock_guard<std::mutex> hold(m);
      value = v;
      given.notify_all();
    }
  };
  // Shared with the callback, so an answer that comes after this call has returned still writes
  // into a live record.
  const auto answer = std::make_shared<Answer>();
  onWindow([answer, ask = std::move(ask)] { ask([answer](bool value) { answer->Give(value); }); });
  if (onWindowThread) {
    // The answer needs this thread's event loop: it is taken only if given
    // at once, never waited for here.
    const std::lock_guard<std::mutex> hold(answer->m);
    return answer->value.value_or(false);
  }
  const platform::Cancellation::Hook wake = cancel.OnCancel([answer] {
    const std::lock_guard<std::mutex> hold(answer->m);
    // The notify runs under the mutex, so it cannot fall between the wait's check of Cancelled()
    // and its sleep.
    answer->given.notify_all();
  });
  std::unique_lock<std::mutex> hold(answer->m);
  answer->given.wait(hold, [&] { return answer->value.has_value() || cancel.Cancelled(); });
  // An answer and a cancellation that both arrive still give false.
  return answer->value.value_or(false) && !cancel.Cancelled();
}

bool WorkRequest::Confirm(const QString &question) const {
  return Ask([question](const std::function<void(bool)> &give) {
    // Any result other than kMsgResultOk counts as no.
    util::MSGDLG(util::kMsgConfirm, QString(), question, [give](int result) { give(result == util::kMsgResultOk); });
  });
}

}  // namespace protocol
