#pragma once
// Installing one printer: the steps in one order for every caller (the
// wizard, ruze3-cli install-printer). A request goes in, the user's say goes
// through InstallQuestions, and what happened comes back as an outcome; the
// use case itself shows nothing.
#include <QString>
#include <functional>
#include <optional>

#include "install/ActionResult.h"
#include "install/InstallQuestions.h"
#include "install/PrinterCatalogue.h"
#include "platform/Cancellation.h"

namespace install {

struct InstallRequest {
  QString printerName;  // the name the user gave: the queue's description
  QString queueName;    // the queue's name; empty: QueueNameFor(printerName)
  // The driver: one of the spooler's (driverRef its ppd-name, or "raw"), a
  // PPD file (driverRef its path), or a model of a Windows INF file
  // (driverRef the file, name the model, deviceId from its hardware ids),
  // for which the spooler's own driver of the printer stands in.
  PrinterModel driver;
  QString address;  // the box's IPv4 address
  int port = 0;     // the printer's TCP port on the box
  // The queue finds the box by its serial wherever DHCP puts it (ruze3://,
  // the spooler's ruze3 backend). serial: the box's, when already known;
  // otherwise the box at address is asked.
  bool follow = false;
  QString serial;
  QString location;  // printer-location (BoxLocation)
  bool testPage = false;
};

struct InstallOutcome {
  enum class Result {
    Installed,     // the queue was made
    UsedExisting,  // the printer's queue was taken; nothing was made
    Stopped,       // an answer stopped it; nothing was made
    Refused,       // a check or the spooler refused; nothing was made
  };
  enum class Refusal {
    None,
    NameTaken,         // a queue has that name or description
    BadAddress,        // not an IPv4 address, or a port outside 1..65535
    NoFollowBackend,   // following asked for, the spooler has no ruze3 backend
    NoSerialReported,  // the box answered without its serial
    SerialUnanswered,  // nothing answered when asked for the serial
    Spooler,           // the spooler (and the administration service) said no: reason
  };
  Result result = Result::Refused;
  Refusal refusal = Refusal::None;
  QString reason;       // Refusal::Spooler: the spooler's words, ready to show
  QString queueName;    // Installed, UsedExisting
  QString description;  // UsedExisting: the queue's description
  QString deviceUri;    // Installed
  QString driverName;   // Installed: the driver the queue prints with (for an INF model, the stand-in)
  bool rawQueue = false;
  bool throughAdminService = false;
  bool cancelled = false;                // Stopped by the cancellation, not by an answer
  QString note;                          // Installed: what the user should know (a stand-in driver, a raw queue)
  std::optional<ActionResult> testPage;  // when the request asked for one and a queue is there

  bool HasQueue() const { return result == Result::Installed || result == Result::UsedExisting; }
};

// Runs on the caller's thread until the queue is made or refused. cancel
// cuts the questions to the box and the port check at once, and stops the
// installation before the queue is made; once the spooler was asked to make
// it, its answer is waited for (a queue made must be said).
InstallOutcome InstallPrinter(const InstallRequest& request, InstallQuestions& questions,
                              const platform::Cancellation& cancel = platform::Cancellation::Never());

}  // namespace install
