#include "QueueDriver.h"

#include <QCoreApplication>

#include "install/DriverPrograms.h"
#include "install/SpoolerDrivers.h"

namespace install {

namespace {

// The context these texts have always been translated in.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(PrinterSetup)
};

}  // namespace

// The spooler's own driver for an INF model, raw only when the user agrees;
// a driver that lacks programs only when the user agrees.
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

}  // namespace install
