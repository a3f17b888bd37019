#pragma once
// Which manufacturer and driver the wizard selects for the printer picked
// on the first page. A plain function over the catalogue, no widgets.
#include <QString>
#include <vector>

#include "install/DriverMatch.h"
#include "install/PrinterCatalogue.h"

namespace install {

struct Preselection {
  QString company;     // the manufacturer to select; empty: none
  int driverRow = -1;  // row in that manufacturer's model list (catalogue order)
  DriverFit fit = DriverFit::None;
};

// When catalogue entries are named exactly as the printer's model, the
// manufacturer of the last of them and that manufacturer's first model of
// that name (a fit "exact"). Otherwise the driver recommended from the
// printer's IEEE 1284 id, with its fit; nothing when none suits.
Preselection ChooseDriver(const std::vector<PrinterModel> &catalogue, const QString &printerModel,
                          const QString &ieee1284);

// The line the wizard shows under the lists: which driver was chosen for
// the printer and how well it fits.
QString PreselectionText(const Preselection &choice, const QString &printerModel, const QString &driverName);

// What the wizard says of a driver that lacks programs (needs: "needs
// hpijs", as the list marks it) and what the user can do.
QString MissingProgramsText(const QString &driverName, const QString &needs);

}  // namespace install
