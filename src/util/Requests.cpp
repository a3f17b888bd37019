#include "util/Requests.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "util/ErrorReport.h"
#include "util/HandOff.h"
#include "util/SafeSlot.h"

namespace util {

namespace {

// Worker threads alive in the process, for the bounded wait at exit.
struct LiveWorkers {
  std::mutex m;
  std::condition_variable none;
  int count = 0;
};

LiveWorkers &Workers() {
  // Never destroyed: a worker still ending while the process exits may use it.
  static auto *workers = new LiveWorkers;
  return *workers;
}

}  // namespace

struct Requests::Shared {
  HandOffQueue<std::function<void()>> queue;
};

Requests::Requests() : shared_(std::make_shared<Shared>()) {
  notifier_ = std::make_unique<QSocketNotifier>(shared_->queue.Wake().Fd(), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { DeliverAll(); });
}

Requests::~Requests() { *alive_ = false; }

void Requests::StartThread(std::function<void(const ToOwner &)> body, std::function<void()> ended) {
  ++running_;
  {
    const std::lock_guard<std::mutex> hold(Workers().m);
    ++Workers().count;
  }
  // Delivered only while this object lives, so the count is safe to touch.
  ended = [this, ended = std::move(ended)] {
    --running_;
    ended();
  };
  std::thread([shared = shared_, body = std::move(body), ended = std::move(ended)]() mutable {
    std::exception_ptr thrown;
    {
      // No event dispatcher is made for this thread: the work waits in the
      // platform layer's own bounded calls and makes no timers, notifiers or
      // queued objects here (a QProcess started here would want one).
      const ToOwner toOwner = [shared](std::function<void()> call) { shared->queue.Push(std::move(call)); };
      try {
        body(toOwner);
      } catch (...) {
        thrown = std::current_exception();
      }
    }
    // What the work captured goes with this thread, before the end is
    // handed over: the owner's thread sees those objects gone (the hand-over
    // orders it).
    body = nullptr;
    shared->queue.Push([thrown, ended = std::move(ended)] {
      if (thrown) {
        RunGuarded([&] { std::rethrow_exception(thrown); });
      }
      ended();
    });
    shared.reset();
    LiveWorkers &workers = Workers();
    const std::lock_guard<std::mutex> hold(workers.m);
    if (--workers.count == 0) workers.none.notify_all();
  }).detach();
}

void Requests::DeliverAll() {
  const std::shared_ptr<bool> alive = alive_;
  shared_->queue.Wake().Reset();
  // One at a time, in order; a call may end the owner, and then the rest
  // are dropped with it.
  while (std::optional<std::function<void()>> call = shared_->queue.Pop()) {
    RunGuarded(*call);
    if (!*alive) return;
  }
}

bool Requests::WaitForWorkersToEnd(int ms) {
  LiveWorkers &workers = Workers();
  std::unique_lock<std::mutex> hold(workers.m);
  return workers.none.wait_for(hold, std::chrono::milliseconds(ms), [&] { return workers.count == 0; });
}

}  // namespace util
