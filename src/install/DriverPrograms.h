#pragma once
// The programs a driver needs and whether this computer has them: a driver
// whose filter or renderer is missing makes a queue whose every job fails.
#include <QByteArray>
#include <QStringList>

#include "install/CupsThread.h"
#include "install/PrinterCatalogue.h"

namespace install {

// The programs a driver's PPD text names: its filters (*cupsFilter,
// *cupsFilter2: the last word of each) and, for a Foomatic driver, the
// programs of its *FoomaticRIPCommandLine (the first word of each step of
// the pipeline, and the server Ghostscript's IJS device starts).
struct DriverPrograms {
  QStringList filters;
  QStringList renderers;
};
DriverPrograms ProgramsOfPpd(const QByteArray& ppdText);
// Of those, the ones this computer lacks: a filter is looked for in the
// spooler's filter folder ($CUPS_SERVERBIN/filter, /usr/lib/cups/filter),
// a renderer on the PATH.
QStringList MissingPrograms(const DriverPrograms& programs);
// The programs a driver needs that this computer lacks; empty when all are
// there, when it names none, or when its PPD cannot be had (then the
// spooler is left to say so).
QStringList MissingDriverPrograms(const PrinterModel& driver);
// The same without waiting: the answer comes through Then().
CupsCall<QStringList> RequestMissingDriverPrograms(const PrinterModel& driver);
// How the driver list marks a driver that lacks programs: "needs hpijs";
// empty when nothing is missing.
QString DriverNeedsText(const QStringList& missing);

}  // namespace install
