/*
 * Implements the event-pumping wait. Each round runs a nested QEventLoop until a single-shot timer
 * or Wake() quits it, then looks at done() and the time left again.
 */
#include "util/EventWait.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

namespace util {

bool EventWait::Until(const std::function<bool()> &done, uint32_t ms, uint32_t checkEveryMs) {
  QElapsedTimer clock;
  clock.start();
  ++depth_;
  while (!done()) {
    const qint64 left = qint64(ms) - clock.elapsed();
    if (left <= 0) break;
    QEventLoop loop;
    QTimer pause;
    pause.setSingleShot(true);
    pause.setTimerType(Qt::PreciseTimer);
    QObject::connect(&pause, &QTimer::timeout, &loop, &QEventLoop::quit);
    const qint64 step = checkEveryMs ? std::min<qint64>(left, checkEveryMs) : left;
    // QTimer takes an int, so the step is clamped; for example, ms 5000 with checkEveryMs 200
    // gives 200 ms rounds.
    pause.start(int(std::min<qint64>(step, INT32_MAX)));
    // The outer loop is saved so that Wake quits only the innermost wait, and it is restored once
    // this round ends.
    QEventLoop *outer = loop_;
    loop_ = &loop;
    loop.exec();
    loop_ = outer;
  }
  --depth_;
  // done() is checked again, so a condition met right at the deadline still counts.
  return done();
}

void EventWait::Wake() {
  if (loop_) loop_->quit();
}

void Delay(uint32_t ms) {
  if (ms == 0) return;
  // Handlers and timers keep running; the thread sleeps in the event
  // dispatcher in between.
  EventWait().Until([] { return false; }, ms);
}

}  // namespace util
