#pragma once
// The spooler's drivers: its list (with an entry for a raw queue), its own
// match for a device id, and the recommendation over the drivers this
// computer can run.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "install/CupsThread.h"
#include "install/DriverMatch.h"
#include "install/DriverPrograms.h"
#include "install/PrinterCatalogue.h"
#include "install/Spooler.h"

namespace install {

// The spooler's list gets this entry for printers that take their own
// language as it comes (label and receipt printers): a queue without driver.
// Its name and maker are shown, so they are in the user's language.
QString RawDriverName();
QString RawDriverCompany();
// What the user is told about a raw queue once it is made.
QString RawQueueNote();

// Appends the spooler's drivers (CUPS-Get-PPDs) to the run-long catalogue.
install::spooler::Status LoadSystemDrivers();
// The same request for a window that must not wait: the result arrives later.
CupsCall<std::pair<std::vector<PrinterModel>, install::spooler::Status>> RequestSystemDrivers();

// The spooler's own drivers for a device id (install::spooler::DriversForDevice on
// the spooler's thread); empty when it finds none or cannot be asked.
QStringList SpoolerDriversForDevice(const QString& ieee1284);
// RecommendDriver over the drivers whose programs are installed: a choice
// that lacks one is passed over for the next best. When the catalogue is
// the spooler's, the spooler's own match for the device id is graded with ours.
DriverRecommendation RecommendInstalledDriver(
    const std::vector<PrinterModel>& catalogue, const QString& printerModel, const QString& ieee1284,
    const std::function<QStringList(const PrinterModel&)>& missing = MissingDriverPrograms,
    const std::function<QStringList(const QString&)>& spoolerMatches = SpoolerDriversForDevice);

// The spooler's driver that stands in for a model of a Windows INF file
// (which cannot run here), graded as `recommend` grades a printer: the
// model's device id (from its hardware ids, else its maker and name) and
// its name. Only an exact or close fit stands in; nullopt when none does or
// the spooler cannot be asked.
std::optional<PrinterModel> SpoolerDriverForInfModel(const PrinterModel& infModel);

}  // namespace install
