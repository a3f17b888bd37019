#include "platform/Cancellation.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <stdexcept>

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

Cancellation::Cancellation() : hooks_(std::make_shared<Hooks>()) {
  fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd_ < 0) throw std::runtime_error("cannot make an eventfd");
}

Cancellation::~Cancellation() { ::close(fd_); }

void Cancellation::Cancel() {
  std::lock_guard<std::mutex> hold(hooks_->m);
  if (hooks_->cancelled) return;
  hooks_->cancelled = true;
  // Never read back: the descriptor stays readable for good.
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(fd_, &one, sizeof one);
  for (const auto &wake : hooks_->wakes) wake();
}

bool Cancellation::Cancelled() const { return hooks_->cancelled.load(); }

bool Cancellation::Pause(int ms) const {
  pollfd p{fd_, POLLIN, 0};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return !Cancelled();
    const int r = ::poll(&p, 1, int(left));
    if (r > 0) return false;
    if (r < 0 && errno != EINTR) return !Cancelled();
  }
}

Cancellation::Hook Cancellation::OnCancel(std::function<void()> wake) const {
  Hook hook;
  std::lock_guard<std::mutex> hold(hooks_->m);
  if (hooks_->cancelled) {
    wake();
    return hook;
  }
  hooks_->wakes.push_back(std::move(wake));
  hook.entry_ = std::make_shared<Hook::Entry>(Hook::Entry{hooks_, std::prev(hooks_->wakes.end())});
  return hook;
}

Cancellation::Hook::~Hook() {
  if (!entry_) return;
  if (const std::shared_ptr<Hooks> hooks = entry_->hooks.lock()) {
    std::lock_guard<std::mutex> hold(hooks->m);
    hooks->wakes.erase(entry_->at);
  }
}

const Cancellation &Cancellation::Never() {
  static const Cancellation never;
  return never;
}

}  // namespace platform
