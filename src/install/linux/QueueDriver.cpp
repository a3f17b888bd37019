#include "install/QueueDriver.h"

#include "install/PrinterSetupTexts.h"
#include "install/SpoolerDrivers.h"

namespace install {

// CUPS runs a PPD file's driver; an INF model gets the spooler's own driver
// for the same printer, or nothing but a raw queue.
DriverFromFile QueueDriverFromFile(const PrinterModel& driver) {
  if (driver.source == DriverSource::PpdFile)
    return {.next = DriverFromFile::Next::CheckPrograms, .driver = {.ppdFile = driver.driverRef, .name = driver.name}};
  // The model as its file describes it, hardware ids and all, when the
  // caller named it only.
  PrinterModel model = driver;
  if (model.deviceId.isEmpty()) {
    ModelList models;
    LoadDriverFile(driver.driverRef, models);
    if (const std::optional<PrinterModel> read = models.FindByName(driver.name)) model = *read;
  }
  if (const std::optional<PrinterModel> own = SpoolerDriverForInfModel(model)) {
    const QString note = PrinterSetupTexts::tr(
                             "The driver \"%1\" comes from a Windows INF file, which this computer cannot run; "
                             "the spooler's driver \"%2\" for the same printer was used instead.")
                             .arg(driver.name, own->name);
    return {.next = DriverFromFile::Next::Take, .driver = {.ppdName = own->driverRef, .name = own->name, .note = note}};
  }
  const QString question = PrinterSetupTexts::tr(
                               "The driver \"%1\" comes from a Windows INF file, which this computer cannot run, "
                               "and the spooler has no driver for this printer. A raw queue would pass jobs to the "
                               "printer unchanged: only programs that send the printer's own language could print "
                               "to it. Make a raw queue?")
                               .arg(driver.name);
  return {.next = DriverFromFile::Next::AskForRawQueue, .rawQuestion = question};
}

bool SpoolerDriversNeedPrograms() { return true; }

}  // namespace install
