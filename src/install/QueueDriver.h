#pragma once
// The driver a queue is made with, decided with the user. What a driver of
// the catalogue becomes differs by spooler: CUPS cannot run an INF file's
// driver and takes its own driver for the printer instead (QueueDriver.cpp);
// Windows installs the INF file's driver itself (win/QueueDriver.cpp).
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

}  // namespace install
