#pragma once
// The driver a queue is made with, decided with the user. What a driver of
// the catalogue that comes from a file becomes differs by spooler: CUPS
// cannot run an INF file's driver and takes its own driver for the printer
// instead (linux/QueueDriver.cpp); Windows installs the INF file's driver
// itself and cannot use a PPD file (win/QueueDriver.cpp). The rest of the
// choice is the same on both (QueueDriver.cpp).
#include <QString>
#include <optional>

#include "install/InstallQuestions.h"
#include "install/PrinterCatalogue.h"

namespace install {

struct QueueDriver {
  QString ppdName;  // install::spooler::QueueRequest's
  QString ppdFile;
  QString infFile;
  QString name;  // the driver the queue prints with, as the user is told
  QString note;  // what the user should know about it
  bool raw = false;
};

// nullopt: the user said no to what the only way on would make (a raw
// queue, a driver that lacks programs).
std::optional<QueueDriver> ChooseQueueDriver(const PrinterModel& driver, InstallQuestions& questions);

// What this computer's spooler makes of a driver from a file (an INF model
// or a PPD file picked from disk).
struct DriverFromFile {
  enum class Next {
    Take,            // driver is the queue's as it is
    CheckPrograms,   // driver, once the programs it needs are there or the user agrees
    AskForRawQueue,  // the spooler can use the file in no way
  };
  Next next = Next::AskForRawQueue;
  QueueDriver driver;
  QString rawQuestion;  // AskForRawQueue: why, and what a raw queue means
};
DriverFromFile QueueDriverFromFile(const PrinterModel& driver);
// Whether a driver of this spooler's own list may need programs that are
// not installed (CUPS's filters); Windows' drivers carry what they need.
bool SpoolerDriversNeedPrograms();

}  // namespace install
