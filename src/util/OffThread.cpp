#include "util/OffThread.h"

#include <QEventLoop>
#include <QSocketNotifier>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "util/HandOff.h"

namespace util {

void RunOffThread(const std::function<void()> &job) {
  std::exception_ptr failure;
  // The mutex orders everything the job wrote before what the caller reads
  // after it, in a way a thread checker sees (Qt's own waits are not
  // instrumented).
  std::mutex m;
  bool done = false;
  WakeCounter ended;
  std::thread worker([&] {
    std::exception_ptr thrown;
    {
      // A thread Qt did not start gets its event dispatcher with its first
      // event loop: made here, before the job makes socket notifiers.
      const QEventLoop dispatcherFirst;
      try {
        job();
      } catch (...) {
        thrown = std::current_exception();
      }
    }
    {
      const std::lock_guard<std::mutex> hold(m);
      failure = thrown;
      done = true;
    }
    ended.Signal();
  });
  QEventLoop loop;
  QSocketNotifier notifier(ended.Fd(), QSocketNotifier::Read);
  QObject::connect(&notifier, &QSocketNotifier::activated, &loop, [&] {
    ended.Reset();
    const std::lock_guard<std::mutex> hold(m);
    if (done) loop.quit();
  });
  loop.exec();
  worker.join();
  const std::lock_guard<std::mutex> hold(m);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace util
