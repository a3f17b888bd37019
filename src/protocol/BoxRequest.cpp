#include "BoxRequest.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace protocol {

bool WorkRequest::Ask(std::function<bool()> ask) const {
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
  const auto answer = std::make_shared<Answer>();
  onWindow([answer, ask = std::move(ask)] { answer->Give(ask()); });
  const platform::Cancellation::Hook wake = cancel.OnCancel([answer] {
    const std::lock_guard<std::mutex> hold(answer->m);
    answer->given.notify_all();
  });
  std::unique_lock<std::mutex> hold(answer->m);
  answer->given.wait(hold, [&] { return answer->value.has_value() || cancel.Cancelled(); });
  return answer->value.value_or(false) && !cancel.Cancelled();
}

}  // namespace protocol
