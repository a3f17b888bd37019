#include "install/QueueDriver.h"

#include <QCoreApplication>

#include "install/SpoolerDrivers.h"

namespace install {

namespace {

// The context these texts have always been translated in.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(PrinterSetup)
};

}  // namespace

// An INF model's driver is installed from its file; a driver of the
// spooler's list is there already. A PPD file is for CUPS: only a raw queue
// can be made from it here, when the user agrees.
std::optional<QueueDriver> ChooseQueueDriver(const PrinterModel& driver, InstallQuestions& questions) {
  QueueDriver out;
  out.name = driver.name;
  if (driver.source == DriverSource::InfFile) {
    out.ppdName = driver.name;
    out.infFile = driver.driverRef;
    return out;
  }
  if (driver.source == DriverSource::PpdFile) {
    const QString question = Tr::tr(
                                 "The driver \"%1\" is a PPD file, which Windows cannot use. A raw queue would pass "
                                 "jobs to the printer unchanged: only programs that send the printer's own language "
                                 "could print to it. Make a raw queue?")
                                 .arg(driver.name);
    if (questions.OnlyRawQueue(question) != Answer::Yes) return std::nullopt;
    out.ppdName = kRawPpdName;
  } else {
    out.ppdName = driver.driverRef;
  }
  out.raw = out.ppdName == kRawPpdName;
  if (out.raw) {
    out.name = RawDriverName();
    out.note = RawQueueNote();
  }
  return out;
}

}  // namespace install
