/*
 * Blocks the request's thread until a function run on the window's thread gives an answer, or
 * until the request is cancelled.
 */
#include "WindowAnswer.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace app {

bool AskOnWindow(const protocol::BoxRequest &request, std::function<bool()> ask) {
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
  // Shared, so the window-thread callback can still set the value after this function has returned
  // on cancellation.
  const auto answer = std::make_shared<Answer>();
  request.onWindow([answer, ask = std::move(ask)] { answer->Give(ask()); });
  const platform::Cancellation::Hook wake = request.cancel.OnCancel([answer] {
    const std::lock_guard<std::mutex> hold(answer->m);
    answer->given.notify_all();
  });
  std::unique_lock<std::mutex> hold(answer->m);
  answer->given.wait(hold, [&] { return answer->value.has_value() || request.cancel.Cancelled(); });
  // An answer that arrives together with cancellation still counts as false.
  return answer->value.value_or(false) && !request.cancel.Cancelled();
}

}  // namespace app
