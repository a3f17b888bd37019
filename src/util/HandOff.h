#pragma once
// Items made on a worker thread, delivered one at a time, in order, on the
// thread that owns the HandOff, whenever that thread's event loop runs.
//
// The queue is ours and guarded by a mutex, so that the hand-over is one
// that a thread checker can see (a queued Qt call goes through Qt's own
// event queue, which an uninstrumented Qt hides from it), and so that a test
// can fill and drain it without an event loop. An eventfd wakes the owner.
#include <QSocketNotifier>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace util {

// An eventfd's count: signalled by producers, watched and reset by the owner.
class WakeCounter {
 public:
  WakeCounter();
  ~WakeCounter();
  WakeCounter(const WakeCounter &) = delete;
  WakeCounter &operator=(const WakeCounter &) = delete;
  void Signal();  // any thread
  void Reset();   // owner: reads the count back to zero
  int Fd() const { return fd_; }

 private:
  int fd_ = -1;
};

// The queue alone: Push from any thread, Pop on the owner's.
template <class T>
class HandOffQueue {
 public:
  void Push(T item) {
    {
      std::lock_guard<std::mutex> hold(m_);
      items_.push_back(std::move(item));
    }
    wake_.Signal();
  }
  // The oldest item, or nothing.
  std::optional<T> Pop() {
    std::lock_guard<std::mutex> hold(m_);
    if (items_.empty()) return std::nullopt;
    T item = std::move(items_.front());
    items_.pop_front();
    return item;
  }
  WakeCounter &Wake() { return wake_; }

 private:
  std::mutex m_;
  std::deque<T> items_;
  WakeCounter wake_;
};

// The queue with its delivery: create and destroy it on the owner's thread,
// after every producer has stopped pushing.
template <class T>
class HandOff {
 public:
  explicit HandOff(std::function<void(T &)> deliver)
      : deliver_(std::move(deliver)), notifier_(queue_.Wake().Fd(), QSocketNotifier::Read) {
    QObject::connect(&notifier_, &QSocketNotifier::activated, [this] { DeliverAll(); });
  }
  ~HandOff() { *alive_ = false; }
  HandOff(const HandOff &) = delete;
  HandOff &operator=(const HandOff &) = delete;

  void Push(T item) { queue_.Push(std::move(item)); }
  // Delivers what is waiting. One item is taken at a time: a handler that
  // runs a nested event loop gets the later items delivered in there, still
  // in order, and this loop then finds them gone. A handler may destroy the
  // HandOff; a handler that throws leaves the rest for the next turn.
  void DeliverAll() {
    const std::shared_ptr<bool> alive = alive_;
    queue_.Wake().Reset();
    while (std::optional<T> item = queue_.Pop()) {
      try {
        deliver_(*item);
      } catch (...) {
        if (*alive) queue_.Wake().Signal();
        throw;
      }
      if (!*alive) return;
    }
  }
  // Drops what has not been delivered yet (on the owner's thread).
  void Discard() {
    while (queue_.Pop()) {
    }
  }

 private:
  std::function<void(T &)> deliver_;
  HandOffQueue<T> queue_;
  QSocketNotifier notifier_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace util
