#pragma once
// How a request is ended from another thread: the window's Cancel, or the
// program quitting. Cancel() is for good, and wakes every wait that watches
// it at once: a poll() that has Fd() among its descriptors, and whatever
// registered a hook (a condition variable to notify).
#include <functional>
#include <list>
#include <memory>
#include <mutex>

#include "platform/Wakeup.h"

namespace platform {

class Cancellation {
 public:
  Cancellation();
  ~Cancellation();
  Cancellation(const Cancellation &) = delete;
  Cancellation &operator=(const Cancellation &) = delete;

  // Any thread, any number of times.
  void Cancel();
  bool Cancelled() const;
  // Readable once cancelled.
  int Fd() const { return wake_.Fd(); }
  // Waits up to ms (a pause between two commands): false when cancelled
  // meanwhile.
  bool Pause(int ms) const;

  // Runs wake at Cancel() (on the cancelling thread), or at once when
  // already cancelled, until the returned hook is destroyed. Destroying the
  // hook waits for a wake that is running, so what it touches may go right
  // after.
  class Hook {
   public:
    Hook() = default;
    Hook(Hook &&) noexcept = default;
    Hook &operator=(Hook &&) noexcept = default;
    ~Hook();

   private:
    friend class Cancellation;
    struct Entry;
    std::shared_ptr<Entry> entry_;
  };
  [[nodiscard]] Hook OnCancel(std::function<void()> wake) const;

  // One that is never cancelled, for callers without a way to cancel.
  static const Cancellation &Never();

 private:
  Wakeup wake_;  // signalled once, never cleared
  struct Hooks;
  std::shared_ptr<Hooks> hooks_;
};

}  // namespace platform
