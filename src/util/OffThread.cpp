#include "util/OffThread.h"

#include <QEventLoop>
#include <QSocketNotifier>
#include <QThread>
#include <exception>
#include <memory>

#include "util/HandOff.h"

namespace SFunc {

void RunOffThread(const std::function<void()>& job) {
  std::exception_ptr failure;
  WakeCounter ended;
  // The join below orders everything the job wrote before what follows it.
  std::unique_ptr<QThread> worker(QThread::create([&] {
    try {
      job();
    } catch (...) {
      failure = std::current_exception();
    }
    ended.Signal();
  }));
  QEventLoop loop;
  QSocketNotifier notifier(ended.Fd(), QSocketNotifier::Read);
  QObject::connect(&notifier, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
  worker->start();
  loop.exec();
  worker->wait();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace SFunc
