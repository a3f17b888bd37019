/*
 * A one-way cancel flag that can be both polled and waited on. Cancel sets the atomic flag,
 * signals the Wakeup descriptor and runs each registered wake under the Hooks mutex. The hooks
 * live in a shared block, so a Hook that outlives its Cancellation finds the weak pointer expired
 * and removes nothing.
 */
#include "platform/Cancellation.h"

#include <atomic>

#include "platform/SocketApi.h"

namespace platform {

struct Cancellation::Hooks {
  std::mutex m;
  // Read without the mutex: a link may look while it holds a lock of its
  // own that a hook takes.
  std::atomic<bool> cancelled{false};
  std::list<std::function<void()>> wakes;
};

struct Cancellation::Hook::Entry {
  std::weak_ptr<Cancellation::Hooks> hooks;
  std::list<std::function<void()>>::iterator at;
};

Cancellation::Cancellation() : hooks_(std::make_shared<Hooks>()) {}

Cancellation::~Cancellation() = default;

void Cancellation::Cancel() {
  std::lock_guard<std::mutex> hold(hooks_->m);
  // Later calls return here, so each wake runs at most once.
  if (hooks_->cancelled) return;
  hooks_->cancelled = true;
  // Never read back: the descriptor stays readable for good.
  wake_.Signal();
  for (const auto &wake : hooks_->wakes) wake();
}

bool Cancellation::Cancelled() const { return hooks_->cancelled.load(); }

bool Cancellation::Pause(int ms) const {
  sock::PollFd p{wake_.Fd(), POLLIN, 0};
  const int r = sock::Poll(&p, 1, ms < 0 ? 0 : ms);
  // A readable wake descriptor means Cancel already ran; a time-out or a poll error falls back on
  // the flag.
  if (r > 0) return false;
  return !Cancelled();
}

Cancellation::Hook Cancellation::OnCancel(std::function<void()> wake) const {
  Hook hook;
  std::lock_guard<std::mutex> hold(hooks_->m);
  if (hooks_->cancelled) {
    wake();
    return hook;
  }
  hooks_->wakes.push_back(std::move(wake));
  // A list iterator stays valid while other entries are added or erased, so the hook can erase
  // exactly its own wake later.
  hook.entry_ = std::make_shared<Hook::Entry>(Hook::Entry{hooks_, std::prev(hooks_->wakes.end())});
  return hook;
}

Cancellation::Hook::~Hook() {
  if (!entry_) return;
  if (const std::shared_ptr<Hooks> hooks = entry_->hooks.lock()) {
    std::lock_guard<std::mutex> hold(hooks->m);
    // Taking the mutex that Cancel holds while it runs the wakes makes this wait until a running
    // wake is over.
    hooks->wakes.erase(entry_->at);
  }
}

const Cancellation &Cancellation::Never() {
  static const Cancellation never;
  return never;
}

}  // namespace platform
