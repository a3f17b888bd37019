#pragma once
// A queue without a driver for a device URI, made on the spooler the
// CupsFixture started: for tests about where jobs go, not how they look.
#include <QString>

#include "install/CupsThread.h"
#include "install/Spooler.h"

namespace testsupport {

inline Spooler::Status AddRawQueue(const QString& name, const QString& deviceUri) {
  return CupsThread::Instance().Run([&] {
    Spooler::QueueRequest q;
    q.name = q.info = name;
    q.deviceUri = deviceUri;
    q.ppdName = QStringLiteral("raw");
    return Spooler::AddQueue(q);
  });
}

}  // namespace testsupport
