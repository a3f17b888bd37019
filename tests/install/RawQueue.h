#pragma once
// A queue without a driver for a device URI, made on the spooler the
// CupsFixture started: for tests about where jobs go, not how they look.
#include <QString>

#include "install/CupsThread.h"
#include "install/Spooler.h"

namespace testsupport {

inline install::spooler::Status AddRawQueue(const QString& name, const QString& deviceUri) {
  return CupsThread::Instance().Run([&] {
    install::spooler::QueueRequest q;
    q.name = q.info = name;
    q.deviceUri = deviceUri;
    q.ppdName = QStringLiteral("raw");
    return install::spooler::AddQueue(q);
  });
}

}  // namespace testsupport
