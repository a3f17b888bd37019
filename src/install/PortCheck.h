#pragma once
// Whether the printer's port on the box takes a connection: a queue for a
// port nobody listens on would only hold its jobs.
#include <QString>

#include "install/ActionResult.h"
#include "platform/Cancellation.h"

namespace install {

// ok when ip:port takes a TCP connection within timeoutMs, else the reason
// and what the user can check. Blocks: run it off a window's thread;
// cancel, when given, cuts it at once.
constexpr int kPortCheckMs = 3000;
ActionResult CheckPrinterPort(const QString& ip, int port, int timeoutMs = kPortCheckMs,
                              const platform::Cancellation* cancel = nullptr);

}  // namespace install
