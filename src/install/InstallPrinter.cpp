/*
 * Runs the printer installation as one fixed sequence. It checks the address, port and name, and
 * for a following queue gets the box's serial. It then asks whether to reuse an existing queue,
 * and otherwise checks the port, chooses a driver and has the spooler make the queue, optionally
 * printing a test page afterwards. Every choice goes through `InstallQuestions`, and the
 * cancellation is checked after each blocking call. `Refused` and `Stopped` build the early
 * outcomes, while the normal path fills `out` step by step.
 */
#include "InstallPrinter.h"

#include <QCoreApplication>

#include "install/DeviceUris.h"
#include "install/PortCheck.h"
#include "install/PrinterSetupTexts.h"
#include "install/QueueDriver.h"
#include "install/QueueNames.h"
#include "install/Queues.h"
#include "install/TestPage.h"
#include "links/net/BoxSerial.h"
#include "util/Ipv4Text.h"

namespace install {

namespace {

using Result = InstallOutcome::Result;
using Refusal = InstallOutcome::Refusal;

// `reason` is filled only for spooler refusals; the other refusals carry just the enum.
InstallOutcome Refused(Refusal why, const QString& reason = {}) {
  InstallOutcome out;
  out.result = Result::Refused;
  out.refusal = why;
  out.reason = reason;
  return out;
}

// `cancelled` tells a stop by the cancellation apart from a stop by the user's answer.
InstallOutcome Stopped(const platform::Cancellation& cancel) {
  InstallOutcome out;
  out.result = Result::Stopped;
  out.cancelled = cancel.Cancelled();
  return out;
}

}  // namespace

InstallOutcome InstallPrinter(const InstallRequest& request, InstallQuestions& questions,
                              const platform::Cancellation& cancel) {
  // Checked before anything is asked or sent, e.g. port 0 or 65536 is refused at once.
  if (!util::IsLegalIP(request.address) || request.port < 1 || request.port > 65535)
    return Refused(Refusal::BadAddress);
  if (IsPrinterNameTaken(request.printerName)) return Refused(Refusal::NameTaken);

  QString serial, hardwareAddress;
  if (request.follow) {
    if (!FollowBackendInstalled()) return Refused(Refusal::NoFollowBackend);
    serial = request.serial;
    // The hardware address goes into the queue beside the serial: a box
    // elsewhere must report both before the queue's jobs go to it.
    const links::SerialProbe reported = links::AskBoxSerial(request.address, {.cancel = &cancel});
    if (cancel.Cancelled()) return Stopped(cancel);
    // A serial given in the request needs no answer from the box. Without one, the box must report
    // its serial or the install is refused, telling a silent box apart from one that answered
    // without it.
    if (serial.isEmpty()) {
      if (reported.outcome != links::SerialProbe::Outcome::Serial)
        return Refused(reported.Answered() ? Refusal::NoSerialReported : Refusal::SerialUnanswered);
      serial = reported.serial;
    }
    // Otherwise the backend learns it from the box's first answer there.
    if (reported.serial == serial) hardwareAddress = reported.hardwareAddress;
  }

  InstallOutcome out;
  // One printer, one queue: a second queue for the same printer only splits
  // its jobs and settings.
  if (const auto existing = QueueForPrinter(request.address, request.port, serial)) {
    // Yes takes the existing queue and skips the port check and queue creation; No falls through
    // to make a second queue; Cancel stops.
    const Answer take = questions.QueueExists(existing->first, existing->second);
    if (take == Answer::Cancel || cancel.Cancelled()) return Stopped(cancel);
    if (take == Answer::Yes) {
      out.result = Result::UsedExisting;
      out.queueName = existing->first;
      out.description = existing->second;
    }
  }

  if (out.result != Result::UsedExisting) {
    const ActionResult reach = CheckPrinterPort(request.address, request.port, kPortCheckMs, &cancel);
    if (cancel.Cancelled()) return Stopped(cancel);
    // A silent port ends in Stopped unless the user answers Yes to make the queue anyway.
    if (!reach.ok && questions.PortSilent(reach.message) != Answer::Yes) return Stopped(cancel);

    const std::optional<QueueDriver> driver = ChooseQueueDriver(request.driver, questions);
    // No driver chosen (for example a declined question inside `ChooseQueueDriver`) also ends in
    // Stopped.
    if (!driver || cancel.Cancelled()) return Stopped(cancel);

    install::spooler::QueueRequest queue;
    // An empty requested queue name is derived from the printer name.
    queue.name = request.queueName.isEmpty() ? QueueNameFor(request.printerName) : request.queueName;
    queue.info = request.printerName;
    queue.deviceUri = DeviceUriFor(request.address, request.port, serial, hardwareAddress);
    queue.ppdName = driver->ppdName;
    queue.ppdFile = driver->ppdFile;
    queue.infFile = driver->infFile;
    queue.location = request.location;
    // An empty device URI is refused as a bad address before the spooler is asked anything.
    if (queue.deviceUri.isEmpty()) return Refused(Refusal::BadAddress);
    questions.Begins(InstallQuestions::Step::MakingQueue);
    // The spooler's answer is the outcome: the queue is there when it says so.
    const QueueResult made = MakeQueue(queue, cancel, [&questions](bool waiting) {
      questions.Begins(waiting ? InstallQuestions::Step::WaitingForAnotherInstall
                               : InstallQuestions::Step::MakingQueue);
    });
    if (made.cancelled) return Stopped(cancel);
    if (!made.ok) return Refused(Refusal::Spooler, made.reason);
    out.result = Result::Installed;
    out.queueName = made.queueName;
    out.description = request.printerName;
    out.deviceUri = queue.deviceUri;
    out.driverName = driver->name;
    out.rawQueue = driver->raw;
    out.throughAdminService = made.throughAdminService;
    out.note = driver->note;
  }

  // The test page runs for a new queue and for a reused one alike, since both leave
  // `out.queueName` set.
  if (request.testPage) {
    questions.Begins(InstallQuestions::Step::PrintingTestPage);
    out.testPage = PrintTestPage(out.queueName, kTestPageWaitMs, cancel);
  }
  return out;
}

}  // namespace install
