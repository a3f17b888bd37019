#include "QueueNameReservation.h"

#include <chrono>

namespace install {

namespace {

// The lock is held for one listing of the queues: short steps keep the
// wait close to its release, and a cancellation ends it.
constexpr int kStepMs = 25;

}  // namespace

QueueNameReservation::Lock QueueNameReservation::WaitForLock(const std::function<Try()> &tryOnce, int boundMs,
                                                             const platform::Cancellation &cancel,
                                                             const std::function<void(bool)> &waiting) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
  // However the wait ends, whoever was told of it hears that it is over: a
  // lock that breaks after a wait still lets the installation go on.
  struct Waited {
    const std::function<void(bool)> &waiting;
    bool told = false;
    void Tell() {
      if (!told && waiting) waiting(true);
      told = true;
    }
    ~Waited() {
      if (told && waiting) waiting(false);
    }
  } waited{waiting};
  for (;;) {
    const Try got = tryOnce();
    if (got == Try::Held) return Lock::Held;
    if (got == Try::Unusable) return Lock::Unusable;
    waited.Tell();
    if (std::chrono::steady_clock::now() >= end) return Lock::Busy;
    if (!cancel.Pause(kStepMs)) return Lock::Cancelled;
  }
}

bool QueueNameReservation::Stopped(Lock lock) {
  if (lock != Lock::Cancelled && lock != Lock::Busy) return false;
  outcome_ = lock == Lock::Cancelled ? Outcome::Cancelled : Outcome::Busy;
  return true;
}

void QueueNameReservation::Pick(const std::function<QString(const QStringList &)> &pick, const QStringList &reserved) {
  name_ = pick(reserved);
  outcome_ = name_.isEmpty() ? Outcome::NoName : Outcome::Reserved;
}

}  // namespace install
