/*
 * Shows the driver catalogue as two lists, manufacturers and their drivers, and preselects the
 * driver for the printer the first page reports through printer_. Shown starts a 100 ms timer
 * whose Fill does one of three things: it loads the spooler's drivers when the shared catalogue is
 * empty, refills the lists from it, or only redoes the choice when the printer changed. Loads and
 * choices run through run_ off the window's thread and end in callbacks on it. loading_ keeps a
 * second load from starting, and the counters preselections_ and driverRows_ let late answers be
 * dropped.
 */
#include "DriverPage.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "install/DriverPrograms.h"
#include "install/SpoolerDrivers.h"
#include "install/SpoolerRefusal.h"
#include "install/ui/WizardWidgets.h"
#include "util/MsgDlg.h"
#include "util/SafeSlot.h"
#include "util/ui/FileDialogs.h"

namespace install {

using namespace wizard;  // the pages' own widgets

namespace {

using util::MSGDLG;

constexpr int kSourceRole = Qt::UserRole + 2;  // driverList: where the driver comes from (DriverSource)
constexpr int kNameRole = Qt::UserRole + 3;    // driverList: the driver's name when the row shows more
constexpr int kNeedsRole = Qt::UserRole + 4;   // driverList: "needs hpijs" once checked, "" when nothing lacks

// The driver's own name: a row that lacks programs says so after it.
QString DriverName(const QTreeWidgetItem *driver) {
  // kNameRole is set only once a row's text gets its lack appended, so a row showing "Foo (needs
  // hpijs)" still gives "Foo".
  const QVariant name = driver->data(0, kNameRole);
  return name.isValid() ? name.toString() : driver->text(0);
}

}  // namespace

DriverPage::DriverPage(Run run, std::function<std::optional<PrinterForDriver>()> printer)
    : run_(std::move(run)), printer_(std::move(printer)) {
  using util::Safe;
  Build();
  driverListTimer = Named(new QTimer(this), "tmr2");
  // Fill stops the timer, so it fires once. Because start restarts a running timer, several Shown
  // calls within 100 ms still give a single Fill.
  driverListTimer->setInterval(100);
  connect(reloadDriversButton, &QPushButton::clicked, this, Safe(this, &DriverPage::onReloadDriversClicked));
  connect(fromDiskButton, &QPushButton::clicked, this, Safe(this, &DriverPage::onFromDiskClicked));
  connect(makerList, &QTreeWidget::itemSelectionChanged, this, Safe(this, &DriverPage::onMakerSelected));
  connect(driverList, &QTreeWidget::itemSelectionChanged, this, Safe(this, &DriverPage::onDriverSelected));
  connect(driverListTimer, &QTimer::timeout, this, Safe(this, &DriverPage::Fill));
}

void DriverPage::Build() {
  setObjectName(QStringLiteral("ts2"));
  driverTitle = Title(this, "lbl12", tr("Select the printer manufacturer and driver"));
  driverHint = Grey(this, "lbl111",
                    tr("Select the manufacturer of the printer, \n"
                       "and find the driver of your printer in the list on the right"));
  reloadDriversButton = Named(new QPushButton(tr("Reload the driver"), this), "btn2");
  makerList = List(this, "lv_company", {tr("Printer manufacturer")}, 1, 16);
  driverList = List(this, "lv_PrinterDriver", {tr("Printer Driver List")}, 2, 16);
  fitLabel = Named(new QLabel(this), "lbl_fit");
  fitLabel->setWordWrap(true);
  fromDiskButton = Named(new QPushButton(tr("Install from disk (*.inf)"), this), "btn4");

  auto *lists = new QHBoxLayout;
  lists->addWidget(makerList, 2);
  lists->addWidget(driverList, 5);
  auto *foot = new QHBoxLayout;
  foot->addWidget(fitLabel, 1);
  foot->addWidget(fromDiskButton, 0, Qt::AlignTop);
  auto *page = new QVBoxLayout(this);
  page->addLayout(Header(driverTitle, driverHint, reloadDriversButton));
  page->addLayout(lists, 1);
  page->addLayout(foot);
}

void DriverPage::Shown() { driverListTimer->start(); }

std::optional<PickedDriver> DriverPage::Picked() const {
  const QTreeWidgetItem *driver = Selected(driverList);
  if (!driver) return std::nullopt;
  // driverRef comes from the hidden column. needs is empty both for a driver never checked and for
  // one that lacks nothing.
  return PickedDriver{DriverName(driver), driver->text(1), driver->data(0, kNeedsRole).toString()};
}

QString DriverPage::PrinterKey() const {
  const std::optional<PrinterForDriver> printer = printer_();
  return printer ? printer->key : QString();
}

void DriverPage::Fill() {
  driverListTimer->stop();
  if (loading_) return;  // a load running further up the stack fills the lists
  const ModelList *list = install::Catalogue();
  if (list->Count() == 0) {
    LoadSystemDrivers();
  } else if (makerList->topLevelItemCount() == 0) {
    // The catalogue outlives the window: a wizard opened again shows it
    // without reading it again.
    FillManufacturers();
    Preselect();
  } else if (PrinterKey() != preselectedFor_) {
    Preselect();
  }
}

void DriverPage::LoadSystemDrivers() {
  // Set before clearing, so that Fill, Reload and a disk pick arriving meanwhile return early
  // instead of starting a second load.
  loading_ = true;
  makerList->clear();
  driverList->clear();
  makerList->headerItem()->setText(0, tr("loading..."));
  struct Loaded {
    std::vector<PrinterModel> drivers;
    QString failure;
    bool cancelled = false;
  };
  // Shared by the work, which writes it off the window's thread, and by done, which reads it
  // afterwards on that thread.
  auto loaded = std::make_shared<Loaded>();
  run_(
      tr("Loading driver list..."),
      [loaded](const protocol::WorkRequest &request) {
        // On this system the spooler's driver list stands for the system's
        // driver files.
        auto answer = install::RequestSystemDrivers().WaitUnless(request.cancel);
        if (!answer) {
          loaded->cancelled = true;
          return;
        }
        loaded->drivers = std::move(answer->first);
        // A refusal still keeps whatever drivers arrived; its text is shown once the lists are
        // filled.
        if (!answer->second.ok) loaded->failure = install::RefusalText(answer->second);
      },
      [this, loaded] {
        loading_ = false;
        if (loaded->cancelled) {
          // Nothing came: the page says so, and Reload asks again.
          makerList->headerItem()->setText(0, tr("printer manufacturer"));
          return;
        }
        DriversLoaded(std::move(loaded->drivers), loaded->failure);
      });
}

void DriverPage::DriversLoaded(std::vector<PrinterModel> drivers, const QString &failure) {
  install::Catalogue()->AppendAll(std::move(drivers));
  FillManufacturers();
  if (!failure.isEmpty())
    MSGDLG(util::kMsgWarning, QString(), tr("The driver list could not be read. %1").arg(failure));
  Preselect();
}

void DriverPage::FillManufacturers() {
  makerList->clear();
  driverList->clear();
  for (const QString &company : install::Catalogue()->Manufacturers()) new QTreeWidgetItem(makerList, {company});
  makerList->headerItem()->setText(0, tr("printer manufacturer"));
}

void DriverPage::SelectManufacturer(const QString &company) {
  for (int i = 0; i < makerList->topLevelItemCount(); ++i)
    if (makerList->topLevelItem(i)->text(0) == company) {
      Select(makerList, makerList->topLevelItem(i));
      return;
    }
}

void DriverPage::Preselect(bool firstMakerOtherwise) {
  const std::optional<PrinterForDriver> printer = printer_();
  const QString key = printer ? printer->key : QString();
  // Recorded before any early return, even for an empty key, so Fill does not redo the choice for
  // the same printer.
  preselectedFor_ = key;
  // Each request takes a new number: if request 3 ends after request 4, its done sees 3 != 4 and
  // shows nothing.
  const int asked = ++preselections_;
  fitLabel->clear();
  if (!printer) return;
  const QString model = printer->model;
  if (printer->unknown) {
    fitLabel->setText(tr("The printer's model is not known; please pick its driver"));
    return;
  }
  // The choice asks the spooler which of its drivers suit the printer and
  // what each lacks: off this thread, without a progress window; the lists
  // stay usable meanwhile.
  auto choice = std::make_shared<Preselection>();
  run_(
      QString(),
      [choice, catalogue = install::Catalogue()->Snapshot(), model,
       id = printer->ieee1284](const protocol::WorkRequest &) { *choice = ChooseDriver(catalogue, model, id); },
      [this, choice, key, model, asked, firstMakerOtherwise] {
        // Only the latest choice counts: an older one may end after it.
        if (asked == preselections_) ShowPreselection(*choice, key, model, firstMakerOtherwise);
      });
}

void DriverPage::ShowPreselection(const Preselection &choice, const QString &printerKey, const QString &model,
                                  bool firstMakerOtherwise) {
  // A choice for a printer no longer selected, or for an older list, is of no use.
  if (printerKey != preselectedFor_ || printerKey != PrinterKey()) return;
  QString driverName;
  // There are three cases. When nothing suits after a disk load, the first maker is shown. When
  // nothing suits otherwise, nothing is selected. Otherwise the chosen maker is selected.
  if (choice.company.isEmpty() && firstMakerOtherwise && makerList->topLevelItemCount() > 0) {
    Select(makerList, makerList->topLevelItem(0));
  } else if (choice.company.isEmpty()) {
    makerList->clearSelection();  // what suited the printer before does not
                                  // suit this one
  } else {
    SelectManufacturer(choice.company);
    makerList->setFocus();
    // driverRow counts the maker's entries in catalogue order; -1 or a row past the list's end
    // gives null, and then no driver is selected.
    if (QTreeWidgetItem *driver = driverList->topLevelItem(choice.driverRow)) {
      Select(driverList, driver);
      driverName = DriverName(driver);
    }
  }
  fitLabel->setText(PreselectionText(choice, model, driverName));
}

void DriverPage::onReloadDriversClicked() {
  if (loading_) return;
  // Emptying the catalogue makes Fill take its loading branch.
  install::Catalogue()->Clear();
  Fill();
}

void DriverPage::onFromDiskClicked() {
  auto *fileDialog = new QFileDialog(this, tr("Install from disk"), QString(), tr("Driver info file (*.inf *.ppd)"));
  fileDialog->setObjectName(QStringLiteral("dlgOpenInf"));
  fileDialog->setOption(QFileDialog::DontUseNativeDialog);
  util::OpenFileDialog(fileDialog, [this](const QString &picked) { LoadFromDisk(picked); });
}

void DriverPage::LoadFromDisk(const QString &picked) {
  // The files picked replace whatever the page was about to load.
  driverListTimer->stop();
  // A pick made while a load runs is dropped. The timer stopped above still keeps a pending Fill
  // from starting another load.
  if (loading_) return;
  loading_ = true;
  makerList->headerItem()->setText(0, tr("Loading..."));
  makerList->clear();
  driverList->clear();
  struct Read {
    ModelList list;
    QStringList unreadable;
    bool cancelled = false;
  };
  auto read = std::make_shared<Read>();
  // Only the picked file's folder counts, and every driver file in it is read: picking /x/a.ppd
  // reads /x.
  const QString folder = QFileInfo(picked).absolutePath();
  run_(
      tr("Loading driver list..."),
      [read, folder](const protocol::WorkRequest &request) {
        install::LoadDriverFilesFromFolder(
            folder, read->list, [&read](const install::InfError &e) { read->unreadable << e.ToString(); },
            [&request] { return !request.cancel.Cancelled(); });
        read->cancelled = request.cancel.Cancelled();
      },
      [this, read, folder] {
        loading_ = false;
        // A cancelled read drops its partial list. The lists, cleared above, are refilled from the
        // unchanged catalogue.
        if (read->cancelled) {
          // The catalogue stays as it was.
          FillManufacturers();
          Preselect();
          return;
        }
        DriversFromDisk(read->list.Snapshot(), folder, read->unreadable);
      });
}

void DriverPage::DriversFromDisk(std::vector<PrinterModel> read, const QString &folder, const QStringList &unreadable) {
  ModelList *list = install::Catalogue();
  list->Clear();
  list->AppendAll(std::move(read));
  FillManufacturers();
  // When nothing suits the printer, the first maker is selected so the drivers just read are
  // visible.
  Preselect(/*firstMakerOtherwise=*/true);
  if (list->Count() == 0) {
    QString text = tr("No printer driver was found in %1").arg(folder);
    // At most the first five errors are added, or fewer when fewer were collected.
    if (!unreadable.isEmpty()) text += QStringLiteral("\n") + unreadable.mid(0, 5).join(QLatin1Char('\n'));
    MSGDLG(util::kMsgWarning, QString(), text);
  }
}

void DriverPage::onMakerSelected() {
  driverList->clear();
  driverList->setToolTip(QString());
  const QTreeWidgetItem *company = Selected(makerList);
  if (!company) return;
  // Each filling here gets a new number; a programs check still pending for an older filling
  // compares it and drops its answer.
  ++driverRows_;
  for (const PrinterModel &m : install::Catalogue()->ModelsOf(company->text(0))) {
    auto *item = new QTreeWidgetItem(driverList, {m.name, m.driverRef});
    item->setData(0, kSourceRole, int(m.source));
  }
}

void DriverPage::onDriverSelected() {
  QTreeWidgetItem *driver = Selected(driverList);
  if (!driver) return;
  driverList->setToolTip(driver->text(1));
  if (driver->data(0, kNeedsRole).isValid()) return;  // checked before
  // An empty string marks the row as asked, so selecting it again does not ask again. The value
  // stays empty when nothing lacks.
  driver->setData(0, kNeedsRole, QString());
  // Checking every driver of a maker would ask the spooler for hundreds of
  // PPDs; the one picked is checked, off this thread, and marked.
  PrinterModel m;
  m.name = DriverName(driver);
  m.driverRef = driver->text(1);
  m.source = DriverSource(driver->data(0, kSourceRole).toInt());
  // The row and the filling number are captured so the answer can find the row again or be
  // dropped.
  const int row = driverList->indexOfTopLevelItem(driver);
  const int rows = driverRows_;
  install::RequestMissingDriverPrograms(m).Then(this, [this, row, rows, name = m.name](const QStringList &missing) {
    if (rows != driverRows_ || missing.isEmpty()) return;  // the list was filled anew meanwhile
    QTreeWidgetItem *item = driverList->topLevelItem(row);
    if (!item || DriverName(item) != name) return;
    const QString needs = install::DriverNeedsText(missing);
    // The plain name is kept in kNameRole because the shown text gets the lack appended.
    item->setData(0, kNameRole, name);
    item->setData(0, kNeedsRole, needs);
    item->setText(0, QStringLiteral("%1 (%2)").arg(name, needs));
    // The fit line changes only while this row is still selected.
    if (Selected(driverList) == item) fitLabel->setText(MissingProgramsText(name, needs));
  });
}

}  // namespace install
