#pragma once
// The main window works in requests: a test clicks, then waits for the
// window to have nothing running (bounded), before it looks at what came of it.
#include <QTest>

#include "app/BoxRequests.h"
#include "app/MainWindow.h"

namespace testsupport {

inline bool WaitUntilIdle(app::MainWindow &w, int ms = 60000) {
  return QTest::qWaitFor([&] { return !w.Requests().AnyRunning(); }, ms);
}

}  // namespace testsupport
