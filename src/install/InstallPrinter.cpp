#include "InstallPrinter.h"

#include <QCoreApplication>

#include "install/DeviceUris.h"
#include "install/DriverPrograms.h"
#include "install/PortCheck.h"
#include "install/QueueNames.h"
#include "install/Queues.h"
#include "install/SpoolerDrivers.h"
#include "install/TestPage.h"
#include "links/net/BoxSerial.h"
#include "util/Ipv4Text.h"

namespace install {

namespace {

// The context these texts have always been translated in.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(PrinterSetup)
};

using Result = InstallOutcome::Result;
using Refusal = InstallOutcome::Refusal;

InstallOutcome Refused(Refusal why, const QString& reason = {}) {
  InstallOutcome out;
  out.result = Result::Refused;
  out.refusal = why;
  out.reason = reason;
  return out;
}

InstallOutcome Stopped(const platform::Cancellation& cancel) {
  InstallOutcome out;
  out.result = Result::Stopped;
  out.cancelled = cancel.Cancelled();
  return out;
}

QString RawQueueNote() {
  return Tr::tr(
      "The queue was made as a raw queue: jobs reach the printer unchanged, so only programs that send the "
      "printer's own language (labels, receipts) can print to it.");
}

// The driver the queue is made with, decided with the user: the spooler's
// own driver for an INF model, raw only when the user agrees; a driver that
// lacks programs only when the user agrees. nullopt: the user said no.
struct QueueDriver {
  QString ppdName;
  QString ppdFile;
  QString name;
  QString note;
  bool raw = false;
};

std::optional<QueueDriver> ChooseQueueDriver(const PrinterModel& driver, InstallQuestions& questions) {
  QueueDriver out;
  out.name = driver.name;
  if (driver.source == DriverSource::InfFile) {
    // The model as its file describes it, hardware ids and all, when the
    // caller named it only.
    PrinterModel model = driver;
    if (model.deviceId.isEmpty()) {
      ModelList models;
      LoadDriverFile(driver.driverRef, models);
      if (const std::optional<PrinterModel> read = models.FindByName(driver.name)) model = *read;
    }
    if (const std::optional<PrinterModel> own = SpoolerDriverForInfModel(model)) {
      out.ppdName = own->driverRef;
      out.name = own->name;
      out.note = Tr::tr(
                     "The driver \"%1\" comes from a Windows INF file, which this computer cannot run; "
                     "the spooler's driver \"%2\" for the same printer was used instead.")
                     .arg(driver.name, own->name);
      return out;
    }
    const QString question = Tr::tr(
                                 "The driver \"%1\" comes from a Windows INF file, which this computer cannot run, "
                                 "and the spooler has no driver for this printer. A raw queue would pass jobs to the "
                                 "printer unchanged: only programs that send the printer's own language could print "
                                 "to it. Make a raw queue?")
                                 .arg(driver.name);
    if (questions.OnlyRawQueue(question) != Answer::Yes) return std::nullopt;
    out.ppdName = kRawPpdName;
  } else if (driver.source == DriverSource::PpdFile) {
    out.ppdFile = driver.driverRef;
  } else {
    out.ppdName = driver.driverRef;
  }
  out.raw = out.ppdName == kRawPpdName;
  if (out.raw) {
    out.name = RawDriverName();
    out.note = RawQueueNote();
    return out;
  }
  const QStringList missing = MissingDriverPrograms(driver);
  if (!missing.isEmpty() && questions.DriverLacksPrograms(driver.name, missing) != Answer::Yes) return std::nullopt;
  return out;
}

}  // namespace

InstallOutcome InstallPrinter(const InstallRequest& request, InstallQuestions& questions,
                              const platform::Cancellation& cancel) {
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
    if (!reach.ok && questions.PortSilent(reach.message) != Answer::Yes) return Stopped(cancel);

    const std::optional<QueueDriver> driver = ChooseQueueDriver(request.driver, questions);
    if (!driver || cancel.Cancelled()) return Stopped(cancel);

    install::spooler::QueueRequest queue;
    queue.name = request.queueName.isEmpty() ? QueueNameFor(request.printerName) : request.queueName;
    queue.info = request.printerName;
    queue.deviceUri = DeviceUriFor(request.address, request.port, serial, hardwareAddress);
    queue.ppdName = driver->ppdName;
    queue.ppdFile = driver->ppdFile;
    queue.location = request.location;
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

  if (request.testPage) {
    questions.Begins(InstallQuestions::Step::PrintingTestPage);
    out.testPage = PrintTestPage(out.queueName, kTestPageWaitMs, cancel);
  }
  return out;
}

}  // namespace install
