#pragma once
// A wait that lets events run and leaves the CPU idle: it ends when done()
// holds or the time is up, and Wake() (from a handler that changed what
// done() looks at) makes it look again at once. Waits may nest: a handler
// run during one may start another.
#include <QEventLoop>
#include <cstdint>
#include <functional>

namespace util {

class EventWait {
 public:
  // checkEveryMs 0: done() is looked at when woken and at the deadline only.
  // Returns done() as it stands at the end.
  bool Until(const std::function<bool()> &done, uint32_t ms, uint32_t checkEveryMs = 0);
  void Wake();
  bool Waiting() const { return depth_ > 0; }

 private:
  QEventLoop *loop_ = nullptr;  // the innermost running wait
  int depth_ = 0;
};

// Waits ms milliseconds while events keep running; leaves the CPU idle.
void Delay(uint32_t ms);

}  // namespace util
