#pragma once
// The one thread that talks to the print spooler. libcups keeps its server,
// its connection and its last error per thread, so every libcups call of the
// program runs here, one after another. Callers get a CupsCall handle: work
// off the window's thread waits on it (until a cancellation, if it likes),
// and a window has a callback run on its thread when the call is done.
#include <QObject>
#include <QPointer>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/Cancellation.h"

namespace cupscall_detail {

struct StateBase {
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  std::exception_ptr error;
  std::vector<std::pair<int, std::function<void()>>> notify;  // each only signals or hands over
  int nextId = 0;

  // Marks the call done and wakes every waiter.
  void Finish();
  // Returns once done. Never on the windows' thread
  // (CupsThread::SetWindowThread).
  void WaitDone();
  // The same, or false once cancel is cancelled first.
  bool WaitDoneUnless(const platform::Cancellation& cancel);
  // Runs fn on the application's thread once done (at once if done). Call
  // it on that thread.
  void OnDone(std::function<void()> fn);
};

template <class T>
struct State : StateBase {
  std::optional<T> value;
};

}  // namespace cupscall_detail

template <class T>
class CupsCall {
 public:
  CupsCall() = default;
  explicit CupsCall(std::shared_ptr<cupscall_detail::State<T>> s) : s_(std::move(s)) {}

  bool IsReady() const {
    std::lock_guard<std::mutex> hold(s_->m);
    return s_->done;
  }
  // The result; rethrows what the call threw.
  T Wait() const {
    s_->WaitDone();
    if (s_->error) std::rethrow_exception(s_->error);
    return *s_->value;
  }
  // The result, or nullopt when cancel came first (the call still runs to
  // its end on the spooler thread; its result is dropped).
  std::optional<T> WaitUnless(const platform::Cancellation& cancel) const {
    if (!s_->WaitDoneUnless(cancel)) return std::nullopt;
    if (s_->error) std::rethrow_exception(s_->error);
    return *s_->value;
  }
  // fn(result) later on the application's thread, unless ctx (an object of
  // that thread) is gone by then. Not called when the call threw.
  void Then(QObject* ctx, std::function<void(const T&)> fn) const {
    QPointer<QObject> guard(ctx);
    auto s = s_;
    s_->OnDone([guard, s, fn = std::move(fn)] {
      if (guard && !s->error) fn(*s->value);
    });
  }

 private:
  std::shared_ptr<cupscall_detail::State<T>> s_;
};

class CupsThread {
 public:
  static CupsThread& Instance();
  ~CupsThread();
  CupsThread(const CupsThread&) = delete;
  CupsThread& operator=(const CupsThread&) = delete;

  // Runs f() on the spooler thread after the calls queued before it.
  template <class F>
  auto Post(F f) -> CupsCall<std::invoke_result_t<F>> {
    using T = std::invoke_result_t<F>;
    auto state = std::make_shared<cupscall_detail::State<T>>();
    Enqueue([state, f = std::move(f)]() mutable {
      try {
        state->value.emplace(f());
      } catch (...) {
        state->error = std::current_exception();
      }
      state->Finish();
    });
    return CupsCall<T>(state);
  }

  // Runs f() on the spooler thread and waits for it (see CupsCall::Wait).
  template <class F>
  auto Run(F f) -> std::invoke_result_t<F> {
    if (IsCurrent()) return f();
    return Post(std::move(f)).Wait();
  }

  bool IsCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }

  // The windows' thread, where no spooler call may be waited for (a window
  // would freeze meanwhile): debug builds stop at such a wait. The tool
  // names it at start; a command line names none.
  static void SetWindowThread(std::thread::id id);

 private:
  CupsThread();
  void Enqueue(std::function<void()> job);
  void Loop();

  std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> jobs_;
  bool stop_ = false;
  std::thread thread_;
};
