#pragma once
// How long the window's thread takes to handle an event posted to it: a
// thread of its own posts a stamped event every few milliseconds, and the
// object, living on the window's thread, records how late each one is
// handled. A thread busy with anything for longer shows as a late event,
// whatever its event loop was doing.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace testsupport {

class PostedEventLatency : public QObject {
 public:
  using Clock = std::chrono::steady_clock;

  explicit PostedEventLatency(std::chrono::milliseconds every = std::chrono::milliseconds(10)) {
    poster_ = std::thread([this, every] {
      std::unique_lock<std::mutex> lock(mutex_);
      while (!stop_) {
        QCoreApplication::postEvent(this, new Stamp(Clock::now()));
        wake_.wait_for(lock, every, [this] { return stop_; });
      }
    });
  }
  ~PostedEventLatency() override {
    Stop();
    QCoreApplication::removePostedEvents(this);
  }

  void Stop() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    if (poster_.joinable()) poster_.join();
  }

  // The latest any event was handled, and how many were (window's thread only).
  std::chrono::microseconds Worst() const { return worst_; }
  int Handled() const { return handled_; }

 protected:
  bool event(QEvent* e) override {
    if (e->type() != kType) return QObject::event(e);
    const auto late =
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - static_cast<Stamp*>(e)->posted);
    worst_ = std::max(worst_, late);
    ++handled_;
    return true;
  }

 private:
  static constexpr QEvent::Type kType = QEvent::Type(QEvent::User + 77);
  struct Stamp : QEvent {
    explicit Stamp(Clock::time_point at) : QEvent(kType), posted(at) {}
    Clock::time_point posted;
  };

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread poster_;
  std::chrono::microseconds worst_{0};
  int handled_ = 0;
};

}  // namespace testsupport
