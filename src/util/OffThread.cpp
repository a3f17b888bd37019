#include "util/OffThread.h"

#include <QEventLoop>
#include <QSocketNotifier>
#include <QThread>
#include <exception>
#include <memory>
#include <mutex>

#include "util/HandOff.h"

namespace SFunc {

void RunOffThread(const std::function<void()>& job) {
  std::exception_ptr failure;
  // The mutex orders everything the job wrote before what the caller reads
  // after it, in a way a thread checker sees (Qt's own waits are not
  // instrumented).
  std::mutex m;
  bool done = false;
  WakeCounter ended;
  std::unique_ptr<QThread> worker(QThread::create([&] {
    std::exception_ptr thrown;
    try {
      job();
    } catch (...) {
      thrown = std::current_exception();
    }
    {
      const std::lock_guard<std::mutex> hold(m);
      failure = thrown;
      done = true;
    }
    ended.Signal();
  }));
  QEventLoop loop;
  QSocketNotifier notifier(ended.Fd(), QSocketNotifier::Read);
  QObject::connect(&notifier, &QSocketNotifier::activated, &loop, [&] {
    ended.Reset();
    const std::lock_guard<std::mutex> hold(m);
    if (done) loop.quit();
  });
  worker->start();
  loop.exec();
  worker->wait();
  const std::lock_guard<std::mutex> hold(m);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace SFunc
