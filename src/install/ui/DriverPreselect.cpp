/*
 * Picks the manufacturer and driver row to select for a printer, and words the lines shown about
 * that choice, with texts translated in the DriverPreselect context through Tr. ChooseDriver first
 * looks for catalogue entries named exactly as the model. Otherwise it takes the driver that
 * RecommendInstalledDriver proposes from the model and the IEEE 1284 id. RowInCompany turns the
 * chosen catalogue index into the row that driver has among its maker's entries.
 */
#include "DriverPreselect.h"

#include <QCoreApplication>

#include "install/SpoolerDrivers.h"

namespace install {

namespace {

// The context this file's texts are translated in.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(DriverPreselect)
};

// Position of entry index among the entries of its company.
int RowInCompany(const std::vector<PrinterModel> &catalogue, size_t index) {
  int row = 0;
  // Counts earlier entries of the same company: with HP, Canon, HP, index 2 gives row 1.
  for (size_t i = 0; i < index; ++i)
    if (catalogue[i].company == catalogue[index].company) ++row;
  return row;
}

}  // namespace

Preselection ChooseDriver(const std::vector<PrinterModel> &catalogue, const QString &printerModel,
                          const QString &ieee1284) {
  Preselection choice;
  // With neither a model nor an id, the choice is empty and names no maker.
  if (printerModel.isEmpty() && ieee1284.isEmpty()) return choice;
  for (const PrinterModel &m : catalogue)
    if (m.name == printerModel) choice.company = m.company;
  if (!choice.company.isEmpty()) {
    for (size_t i = 0; i < catalogue.size(); ++i)
      if (catalogue[i].company == choice.company && catalogue[i].name == printerModel) {
        choice.driverRow = RowInCompany(catalogue, i);
        break;
      }
    choice.fit = DriverFit::Exact;
    return choice;
  }
  // Never a driver whose programs this computer lacks: its test page would
  // fail in the spooler.
  const DriverRecommendation r = install::RecommendInstalledDriver(catalogue, printerModel, ieee1284);
  // An index outside the catalogue, or a fit of None, leaves the choice empty.
  if (r.index < 0 || size_t(r.index) >= catalogue.size() || r.fit == DriverFit::None) return choice;
  choice.company = catalogue[size_t(r.index)].company;
  choice.driverRow = RowInCompany(catalogue, size_t(r.index));
  choice.fit = r.fit;
  return choice;
}

QString PreselectionText(const Preselection &choice, const QString &printerModel, const QString &driverName) {
  switch (choice.fit) {
    case DriverFit::Exact:
      return Tr::tr("Driver for %1: %2 (exact match)").arg(printerModel, driverName);
    case DriverFit::Close:
      return Tr::tr("Driver for %1: %2 (close match, same maker and model series)").arg(printerModel, driverName);
    case DriverFit::Generic:
      return Tr::tr("Driver for %1: %2 (generic driver for the printer's language)").arg(printerModel, driverName);
    case DriverFit::None:
      break;
  }
  // With no model, the text is empty.
  return printerModel.isEmpty() ? QString()
                                : Tr::tr("No driver in the list suits %1; please pick one").arg(printerModel);
}

QString MissingProgramsText(const QString &driverName, const QString &needs) {
  return Tr::tr(
             "The driver \"%1\" %2, which this computer lacks: the spooler would "
             "fail every page sent "
             "through it. Install the package that has it, or pick another driver.")
      .arg(driverName, needs);
}

}  // namespace install
