#include "install/QueueDriver.h"

#include "install/PrinterSetupTexts.h"

namespace install {

// An INF model's driver is installed from its file. A PPD file is for CUPS:
// only a raw queue can be made from it here.
DriverFromFile QueueDriverFromFile(const PrinterModel& driver) {
  if (driver.source == DriverSource::InfFile)
    return {.next = DriverFromFile::Next::Take,
            .driver = {.ppdName = driver.name, .infFile = driver.driverRef, .name = driver.name}};
  const QString question = PrinterSetupTexts::tr(
                               "The driver \"%1\" is a PPD file, which Windows cannot use. A raw queue would pass "
                               "jobs to the printer unchanged: only programs that send the printer's own language "
                               "could print to it. Make a raw queue?")
                               .arg(driver.name);
  return {.next = DriverFromFile::Next::AskForRawQueue, .rawQuestion = question};
}

bool SpoolerDriversNeedPrograms() { return false; }

}  // namespace install
