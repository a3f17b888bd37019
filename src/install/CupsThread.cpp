/*
 * Runs spooler jobs one at a time, in order, on a single thread that Loop drains. Each posted call
 * shares a StateBase with its CupsCall. Finish marks it done, wakes threads blocked in WaitDone,
 * and passes queued OnDone callbacks to a HandOff. The HandOff runs them on the application's
 * thread.
 */
#include "CupsThread.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>

#include "install/Spooler.h"
#include "util/HandOff.h"

namespace cupscall_detail {

void StateBase::Finish() {
  std::lock_guard<std::mutex> hold(m);
  done = true;
  // Callbacks run under the lock and are cleared, so each one fires once.
  for (auto &[id, fn] : notify) fn();
  notify.clear();
  cv.notify_all();
}

namespace {

// Work for the application's thread. Made by the first Then, which runs on
// that thread; never destroyed, so that it outlives every spooler call.
util::HandOff<std::function<void()>> &AppThreadJobs() {
  static auto *jobs = new util::HandOff<std::function<void()>>([](std::function<void()> &job) { job(); });
  return *jobs;
}

std::atomic<std::thread::id> &WindowThread() {
  // Stays the default id until SetWindowThread; a default id matches no running thread, so the
  // assertion never fires when no window thread is named.
  static std::atomic<std::thread::id> id{};
  return id;
}

[[maybe_unused]] bool OnWindowThread() { return std::this_thread::get_id() == WindowThread().load(); }

}  // namespace

void StateBase::WaitDone() { WaitDoneUnless(platform::Cancellation::Never()); }

bool StateBase::WaitDoneUnless(const platform::Cancellation &cancel) {
  Q_ASSERT(!OnWindowThread());
  // Taking the lock before notifying keeps the wake from falling between the predicate check and
  // the sleep.
  const platform::Cancellation::Hook wake = cancel.OnCancel([this] {
    const std::lock_guard<std::mutex> hold(m);
    cv.notify_all();
  });
  std::unique_lock<std::mutex> hold(m);
  cv.wait(hold, [&] { return done || cancel.Cancelled(); });
  // Done wins over cancel when both hold.
  return done;
}

void StateBase::OnDone(std::function<void()> fn) {
  // The jobs' notifier belongs to the thread that makes it.
  Q_ASSERT(QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread());
  util::HandOff<std::function<void()>> &jobs = AppThreadJobs();
  auto post = [&jobs, fn = std::move(fn)]() mutable { jobs.Push(std::move(fn)); };
  std::lock_guard<std::mutex> hold(m);
  // A call already finished gets its callback passed on at once instead of queued.
  if (done) {
    post();
    return;
  }
  notify.emplace_back(nextId++, std::move(post));
}

}  // namespace cupscall_detail

void CupsThread::SetWindowThread(std::thread::id id) { cupscall_detail::WindowThread().store(id); }

CupsThread &CupsThread::Instance() {
  static CupsThread instance;
  return instance;
}

// thread_ is declared last, so the mutex, queue and stop flag exist before Loop starts using them.
CupsThread::CupsThread() : thread_([this] { Loop(); }) {}

CupsThread::~CupsThread() {
  {
    std::lock_guard<std::mutex> hold(m_);
    stop_ = true;
  }
  cv_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void CupsThread::Enqueue(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> hold(m_);
    jobs_.push_back(std::move(job));
  }
  cv_.notify_one();
}

void CupsThread::Loop() {
  // The spooler's per-thread setup runs once here, before any job.
  install::spooler::ThreadStarts();
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> hold(m_);
      cv_.wait(hold, [this] { return stop_ || !jobs_.empty(); });
      // Stop is checked before the queue, so jobs still queued at destruction are dropped.
      if (stop_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    install::spooler::BeforeEachCall();
    job();
  }
}
