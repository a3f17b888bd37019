#pragma once
// The desktop's printer administration service on the system bus
// (org.opensuse.CupsPkHelper.Mechanism, from the cups-pk-helper package):
// it makes queues for a user who may not administer the spooler, after
// asking the system's authentication prompt. Printer tools of the desktops
// go the same way.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace platform {

struct AdminQueueRequest {
  QString name;  // a valid queue name
  QString deviceUri;
  QString ppdName;  // a driver of the spooler's list, or "raw"
  QString ppdFile;  // a PPD file to upload instead of ppdName
  QString info;     // the name the user gave
  QString location;
  QString errorPolicy;  // e.g. "retry-job"; empty leaves the spooler's default
};

struct AdminResult {
  bool ok = false;
  bool unavailable = false;  // no system bus, or no such service on it
  QString error;             // the service's or the bus's own words
  // A queue added but not finished was deleted again (false: none was
  // added, or deleting it failed too, which error then tells).
  bool removedAgain = false;
};

// Whether the service is on the system bus or can be started by it. Each
// question to the bus has a bound of a few seconds.
bool PrinterAdminServiceAvailable();

// How a queue stands, as anyone may ask the spooler.
struct AdminQueueState {
  bool enabled = false;
  bool accepting = false;
  bool shared = true;
  QString errorPolicy;
};

// Makes the queue through the service: added, then enabled, accepting,
// not shared and with the error policy (PrinterSetErrorPolicy); when a step
// after the add fails, the queue is deleted again. Each call the service
// authorises may bring up a prompt of its own, so after the add only the
// steps still needed are asked for: stateAfterAdd, when given, tells how
// the new queue stands (nullopt: not known, every step is taken). waitMs
// bounds each call, the first one long enough for the user to answer the
// authentication prompt.
AdminResult AddQueueThroughService(
    const AdminQueueRequest& request,
    const std::function<std::optional<AdminQueueState>(const QString& queue)>& stateAfterAdd = {}, int waitMs = 120000);

// Points a queue at another device URI through the service (PrinterSetDevice).
AdminResult SetDeviceUriThroughService(const QString& queue, const QString& deviceUri, int waitMs = 120000);

}  // namespace platform
