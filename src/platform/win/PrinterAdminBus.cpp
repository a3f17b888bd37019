#include "platform/PrinterAdminBus.h"

namespace platform {

// Windows has no such service: adding printers takes an administrator's
// rights, which the user gives by starting the tool elevated.

bool PrinterAdminServiceAvailable() { return false; }

AdminResult AddQueueThroughService(const AdminQueueRequest&,
                                   const std::function<std::optional<AdminQueueState>(const QString&)>&, int) {
  return {false, true, {}, false};
}

AdminResult SetDeviceUriThroughService(const QString&, const QString&, int) { return {false, true, {}, false}; }

}  // namespace platform
