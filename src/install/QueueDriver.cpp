#include "QueueDriver.h"

#include "install/DriverPrograms.h"
#include "install/SpoolerDrivers.h"

namespace install {

// A driver of the spooler's list as it is; one from a file as this spooler
// takes it. A raw queue only when the user agrees, as a driver that lacks
// programs.
std::optional<QueueDriver> ChooseQueueDriver(const PrinterModel& driver, InstallQuestions& questions) {
  QueueDriver out;
  out.name = driver.name;
  if (driver.source == DriverSource::Spooler) {
    out.ppdName = driver.driverRef;
  } else {
    const DriverFromFile fromFile = QueueDriverFromFile(driver);
    switch (fromFile.next) {
      case DriverFromFile::Next::Take:
        return fromFile.driver;
      case DriverFromFile::Next::CheckPrograms:
        out = fromFile.driver;
        break;
      case DriverFromFile::Next::AskForRawQueue:
        if (questions.OnlyRawQueue(fromFile.rawQuestion) != Answer::Yes) return std::nullopt;
        out.ppdName = kRawPpdName;
        break;
    }
  }
  out.raw = out.ppdName == kRawPpdName;
  if (out.raw) {
    out.name = RawDriverName();
    out.note = RawQueueNote();
    return out;
  }
  if (driver.source == DriverSource::Spooler && !SpoolerDriversNeedPrograms()) return out;
  const QStringList missing = MissingDriverPrograms(driver);
  if (!missing.isEmpty() && questions.DriverLacksPrograms(driver.name, missing) != Answer::Yes) return std::nullopt;
  return out;
}

}  // namespace install
