#pragma once
// Work that must not hold up a window: a socket, a name look-up, a probe.
#include <functional>

namespace util {

// Runs job on a thread of its own and returns when it has ended. The
// calling thread's events run meanwhile (a nested event loop), so a window
// repaints and answers; what job throws is rethrown here. The thread has a
// Qt event dispatcher, so job may run event loops of its own
// (the MQTT link's waits) and use socket notifiers.
void RunOffThread(const std::function<void()> &job);

}  // namespace util
