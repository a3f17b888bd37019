#pragma once
// The wizard's second page: the driver catalogue by maker (the spooler's
// drivers, or the driver files of a folder the user picks) and the driver
// chosen for the printer picked on the first page. The wizard keeps the
// flow between the pages; this page knows the printer only as it is told.
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "install/PrinterCatalogue.h"
#include "install/ui/DriverPreselect.h"
#include "protocol/BoxRequest.h"

namespace install {

// The printer the driver is for, as the first page has it selected.
struct PrinterForDriver {
  QString model;
  QString ieee1284;      // its IEEE 1284 device id
  bool unknown = false;  // the row stands for a model the box does not name
  QString key;           // tells the printer rows apart
};

// The driver picked on the page.
struct PickedDriver {
  QString name;       // the driver's own name
  QString driverRef;  // the entry itself: with two drivers of one name, the one chosen
  QString needs;      // "needs hpijs" once checked; empty when nothing lacks
};

class DriverPage : public QWidget {
  Q_OBJECT
 public:
  using Work = std::function<void(const protocol::WorkRequest &)>;
  // Runs work off the window's thread (a progress window saying text, none
  // when text is empty), then done on the window's thread while the wizard
  // lives.
  using Run = std::function<void(const QString &text, Work work, std::function<void()> done)>;
  // printer: the one selected on the first page, nullopt when none is.
  DriverPage(Run run, std::function<std::optional<PrinterForDriver>()> printer);

  QLabel *driverTitle;
  QLabel *driverHint;
  QPushButton *reloadDriversButton;  // reload the driver list
  QTreeWidget *makerList;
  QTreeWidget *driverList;      // caption name; hidden column: driver file
  QLabel *fitLabel;             // the driver chosen for the printer and its fit
  QPushButton *fromDiskButton;  // install from disk
  QTimer *driverListTimer;      // loads the driver list once the page shows

  // The page comes into view: the driver list is loaded or filled shortly.
  void Shown();
  // Loads the driver list, or fills the lists from the catalogue, and
  // preselects the driver for the printer (driverListTimer runs it once the
  // page shows).
  void Fill();
  std::optional<PickedDriver> Picked() const;

 private:
  void Build();
  void onReloadDriversClicked();
  void onFromDiskClicked();
  // Lists the drivers in the folder of a driver file the user picked.
  void LoadFromDisk(const QString &picked);
  void onMakerSelected();
  void onDriverSelected();
  void LoadSystemDrivers();
  // The driver list read from the spooler comes into the catalogue.
  void DriversLoaded(std::vector<PrinterModel> drivers, const QString &failure);
  // Drivers read from a folder the user picked replace the catalogue's.
  void DriversFromDisk(std::vector<PrinterModel> read, const QString &folder, const QStringList &unreadable);
  void FillManufacturers();
  void SelectManufacturer(const QString &company);
  QString PrinterKey() const;
  // Chooses the driver for the selected printer (off this thread); with
  // firstMakerOtherwise, the first maker is selected when none suits.
  void Preselect(bool firstMakerOtherwise = false);
  // Shows the driver chosen for the printer whose key it was chosen for.
  void ShowPreselection(const Preselection &choice, const QString &printerKey, const QString &model,
                        bool firstMakerOtherwise);

  Run run_;
  std::function<std::optional<PrinterForDriver>()> printer_;
  QString preselectedFor_;  // the printer row the current preselection was made for
  bool loading_ = false;    // a driver load is running
  int preselections_ = 0;   // counts the driver choices asked for
  int driverRows_ = 0;      // counts fillings of the driver list: a late check of a
                            // row of an older one is dropped
};

}  // namespace install
