#include "InstallWizard.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QShowEvent>

#include "discovery/BoxDirectory.h"
#include "discovery/FindBox.h"
#include "discovery/ui/ConnectDialog.h"
#include "install/PrinterCatalogue.h"
#include "install/ui/DriverPreselect.h"
#include "install/ui/WizardPictures.h"
#include "links/net/NetLink.h"
#include "protocol/Commands.h"
#include "util/Helpers.h"
#include "util/MsgDlg.h"
#include "util/OffThread.h"
#include "util/SafeSlot.h"

Q_DECLARE_METATYPE(protocol::BoxAnnouncement)

namespace install {

namespace {

using util::MSGDLG;

// The texts of the wizard's messages and progress steps.

constexpr int kIdRole = Qt::UserRole; // lv_Printer: the printer's IEEE 1284 id
constexpr int kUnknownRole =
    Qt::UserRole + 1; // lv_Printer: the row stands for an unknown model
constexpr int kSourceRole =
    Qt::UserRole +
    2; // lv_PrinterDriver: where the driver comes from (DriverSource)
constexpr int kNameRole =
    Qt::UserRole +
    3; // lv_PrinterDriver: the driver's name when the row shows more
constexpr int kNeedsRole =
    Qt::UserRole +
    4; // lv_PrinterDriver: "needs hpijs" once checked, "" when nothing lacks
constexpr int kBoxRole =
    Qt::UserRole + 5; // lv_device: what the server announced (BoxAnnouncement)

QTreeWidgetItem *Selected(const QTreeWidget *list) {
  const QList<QTreeWidgetItem *> items = list->selectedItems();
  return items.isEmpty() ? nullptr : items.first();
}

void Select(QTreeWidget *list, QTreeWidgetItem *item) {
  list->setCurrentItem(item);
  item->setSelected(true);
  list->scrollToItem(item);
}

// Marks a driver load as running; the lists and the catalogue are shared,
// and the waits inside a load let timers and clicks run.
struct LoadingGuard {
  bool &flag;
  explicit LoadingGuard(bool &f) : flag(f) { flag = true; }
  ~LoadingGuard() { flag = false; }
};

// The driver's own name: a row that lacks programs says so after it.
QString DriverName(const QTreeWidgetItem *driver) {
  const QVariant name = driver->data(0, kNameRole);
  return name.isValid() ? name.toString() : driver->text(0);
}

QString PrinterKey(const QTreeWidgetItem *item) {
  if (!item)
    return {};
  return item->text(0) + QLatin1Char('\n') + item->text(1) + QLatin1Char('\n') +
         item->text(2) + QLatin1Char('\n') + item->data(0, kIdRole).toString();
}

} // namespace

void InstallWizard::FormCreate() {
  install::PrinterListInit();
  pgc_step->setCurrentIndex(0);
  ts1Show();
  if (const discovery::BoxDirectory *boxes = context_.boxes) {
    using discovery::BoxDirectory;
    connect(boxes, &BoxDirectory::added, this, [this](const QString &a) {
      util::RunGuarded([&] { BoxHeard(a); });
    });
    connect(boxes, &BoxDirectory::changed, this, [this](const QString &a) {
      util::RunGuarded([&] { BoxHeard(a); });
    });
    connect(boxes, &BoxDirectory::removed, this, [this](const QString &a) {
      util::RunGuarded([&] { BoxDropped(a); });
    });
    connect(boxes, &BoxDirectory::cleared, this,
            util::Safe(this, &InstallWizard::HeardBoxesDropped));
  }
}

void InstallWizard::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  if (!event->spontaneous())
    util::RunGuarded([this] { FormShow(); });
}

void InstallWizard::FormShow() {
  lv_device->clear();
  heardRows_.clear();
  typedAddress_.clear();
  lv_Printer->clear();
  ListHeardBoxes();
}

void InstallWizard::Progress(const QString &text) {
  if (context_.progressText)
    context_.progressText(text);
}

// ---- page 1 ----------------------------------------------------------------

void InstallWizard::AddServer(const QString &ip,
                              const protocol::BoxAnnouncement &box,
                              int picture) {
  auto *item =
      new QTreeWidgetItem(lv_device, {box.name.value_or(QString()), ip});
  item->setIcon(0, PictureIcon(WizardPicture(picture)));
  item->setData(0, kBoxRole, QVariant::fromValue(box));
  if (picture == int(WizardPicture::Found))
    heardRows_.insert(ip, item);
}

void InstallWizard::ListHeardBoxes() {
  if (!context_.boxes)
    return;
  for (const discovery::HeardBox *box : context_.boxes->InOrder())
    BoxHeard(box->address);
}

void InstallWizard::BoxHeard(const QString &address) {
  // A listed server keeps what it announced when it was listed; the server
  // reached by typed address is not listed twice.
  if (heardRows_.contains(address) || address == typedAddress_)
    return;
  const discovery::HeardBox *box = context_.boxes->Find(address);
  if (!box || !box->announced.name)
    return; // listed once it names itself
  AddServer(address, box->announced, int(WizardPicture::Found));
}

void InstallWizard::BoxDropped(const QString &address) {
  if (QTreeWidgetItem *item = heardRows_.take(address))
    delete item;
}

void InstallWizard::HeardBoxesDropped() {
  for (QTreeWidgetItem *item : std::as_const(heardRows_))
    delete item;
  heardRows_.clear();
}

void InstallWizard::lv_deviceSelectItem() {
  if (QTreeWidgetItem *server = Selected(lv_device))
    AddPrinter(server->data(0, kBoxRole).value<protocol::BoxAnnouncement>(),
               server->text(1));
}

void InstallWizard::AddPrinter(const protocol::BoxAnnouncement &box,
                               const QString &ip) {
  lv_Printer->clear();
  for (const PrinterRow &row : PrinterRows(box, ip)) {
    auto *item = new QTreeWidgetItem(lv_Printer, {row.model, row.ip, row.port});
    item->setIcon(0, PictureIcon(row.unknown ? WizardPicture::Unknown
                                             : WizardPicture::Found));
    item->setData(0, kIdRole, row.ieee1284);
    item->setData(0, kUnknownRole, row.unknown);
  }
}

void InstallWizard::btn_add_deviceClick() {
  QString ip;
  {
    discovery::AddressDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted)
      return;
    ip = dialog.edt_ip->text();
  }
  if (!util::IsLegalIP(ip)) {
    MSGDLG(util::kMsgWarning, QString(),
           tr("The IP address entered is incorrect, please try again"));
    return;
  }
  if (context_.setTargetAddress)
    context_.setTargetAddress(ip);
  QCoreApplication::processEvents();
  context_.dowork(tr("Connecting..."), [this, ip] {
    protocol::BoxSession session(std::make_shared<links::NetLink>(ip),
                                 &util::RunOffThread);
    const protocol::Reply reply = protocol::get_system_info(session);
    if (!reply.Ok() || reply.text.isEmpty()) {
      MSGDLG(util::kMsgWarning, QString(),
             tr("Connection failed, please try again"));
      return;
    }
    const protocol::BoxAnnouncement server =
        protocol::ReadSystemInfo(reply.Text());
    lv_device->clear();
    heardRows_.clear();
    typedAddress_ = ip;
    AddServer(ip, server, int(WizardPicture::TypedServer));
    AddPrinter(server, ip);
    // The boxes heard come back beside it, except one at the same address.
    ListHeardBoxes();
  });
}

QTreeWidgetItem *InstallWizard::SelectedPrinter() const {
  return Selected(lv_Printer);
}

// ---- moving between pages
// ----------------------------------------------------

void InstallWizard::btn_NextClick() {
  const int page = pgc_step->currentIndex();
  if (page == 0 && !SelectedPrinter()) {
    MSGDLG(util::kMsgWarning, QString(),
           tr("Please select the printer to be installed in the printer list"));
    return;
  }
  if (page == 1 && !Selected(lv_PrinterDriver)) {
    MSGDLG(util::kMsgWarning, QString(),
           tr("Please select the correct printer driver in the driver list"));
    return;
  }
  if (page == 1) {
    const QTreeWidgetItem *driver = Selected(lv_PrinterDriver);
    const QString needs = driver->data(0, kNeedsRole).toString();
    if (!needs.isEmpty() &&
        MSGDLG(util::kMsgConfirm, QString(),
               MissingProgramsText(DriverName(driver), needs) +
                   tr("\nUse it anyway?")) != util::kMsgResultOk)
      return;
  }
  if (page < 2)
    pgc_step->setCurrentIndex(page + 1);
}

void InstallWizard::btn_PreviousClick() {
  if (pgc_step->currentIndex() > 0)
    pgc_step->setCurrentIndex(pgc_step->currentIndex() - 1);
}

void InstallWizard::PageShown(int index) {
  // Enter moves on: to the next page, and on the last page it installs.
  (index == 2 ? btn11 : btn_Next)->setDefault(true);
  (index == 2 ? btn_Next : btn11)->setDefault(false);
  if (index == 0)
    ts1Show();
  if (index == 1)
    ts2Show();
  if (index == 2)
    ts3Show();
}

void InstallWizard::ts1Show() {
  btn_Previous->setEnabled(false);
  btn_Next->setEnabled(true);
}

void InstallWizard::ts2Show() {
  btn_Previous->setEnabled(true);
  btn_Next->setEnabled(true);
  tmr2->start();
}

// ---- page 2: the driver catalogue
// ---------------------------------------------

void InstallWizard::tmr2Timer() {
  tmr2->stop();
  if (loading_)
    return; // a load running further up the stack fills the lists
  const ModelList *list = install::PrinterList();
  if (list->Count() == 0) {
    LoadSystemDrivers();
  } else if (lv_company->topLevelItemCount() == 0) {
    // The catalogue outlives the window: a wizard opened again shows it
    // without reading it again.
    FillManufacturers();
    Preselect();
  } else if (PrinterKey(SelectedPrinter()) != preselectedFor_) {
    Preselect();
  }
}

void InstallWizard::LoadSystemDrivers() {
  context_.dowork(tr("Loading driver list..."), [this] {
    const LoadingGuard guard(loading_);
    lv_company->clear();
    lv_PrinterDriver->clear();
    lv_company->headerItem()->setText(0, tr("loading..."));
    // On this system the spooler's driver list stands for the system's
    // driver files. The request runs on the spooler's thread; the wait
    // keeps the windows alive.
    auto [drivers, status] = install::RequestSystemDrivers().Wait();
    ModelList *list = install::PrinterList();
    for (PrinterModel &m : drivers)
      list->Append(std::move(m));
    FillManufacturers();
    if (!status.ok)
      MSGDLG(util::kMsgWarning, QString(),
             tr("The driver list could not be read. %1")
                 .arg(install::RefusalText(status)));
    Preselect();
  });
}

void InstallWizard::FillManufacturers() {
  lv_company->clear();
  lv_PrinterDriver->clear();
  for (const QString &company : install::PrinterList()->Manufacturers())
    new QTreeWidgetItem(lv_company, {company});
  lv_company->headerItem()->setText(0, tr("printer manufacturer"));
}

void InstallWizard::SelectManufacturer(const QString &company) {
  for (int i = 0; i < lv_company->topLevelItemCount(); ++i)
    if (lv_company->topLevelItem(i)->text(0) == company) {
      Select(lv_company, lv_company->topLevelItem(i));
      return;
    }
}

void InstallWizard::Preselect() {
  const QTreeWidgetItem *printer = SelectedPrinter();
  preselectedFor_ = PrinterKey(printer);
  lbl_fit->clear();
  if (!printer)
    return;
  const QString model = printer->text(0);
  if (printer->data(0, kUnknownRole).toBool()) {
    lbl_fit->setText(
        tr("The printer's model is not known; please pick its driver"));
    return;
  }
  const Preselection choice =
      ChooseDriver(install::PrinterList()->Snapshot(), model,
                   printer->data(0, kIdRole).toString());
  QString driverName;
  if (choice.company.isEmpty()) {
    lv_company->clearSelection(); // what suited the printer before does not
                                  // suit this one
  } else {
    SelectManufacturer(choice.company);
    lv_company->setFocus();
    QCoreApplication::processEvents();
    if (QTreeWidgetItem *driver =
            lv_PrinterDriver->topLevelItem(choice.driverRow)) {
      Select(lv_PrinterDriver, driver);
      driverName = DriverName(driver);
    }
  }
  lbl_fit->setText(PreselectionText(choice, model, driverName));
}

void InstallWizard::btn2Click() {
  if (loading_)
    return;
  install::PrinterList()->Clear();
  tmr2Timer();
}

void InstallWizard::btn4Click() {
  QString picked;
  {
    QFileDialog dlgOpenInf(this, tr("Install from disk"), QString(),
                           tr("Driver info file (*.inf *.ppd)"));
    dlgOpenInf.setObjectName(QStringLiteral("dlgOpenInf"));
    dlgOpenInf.setOption(QFileDialog::DontUseNativeDialog);
    dlgOpenInf.setFileMode(QFileDialog::ExistingFile);
    if (dlgOpenInf.exec() != QDialog::Accepted ||
        dlgOpenInf.selectedFiles().isEmpty())
      return;
    picked = dlgOpenInf.selectedFiles().first();
  }
  // The files picked replace whatever the page was about to load.
  tmr2->stop();
  if (loading_)
    return;
  const LoadingGuard guard(loading_);
  lv_company->headerItem()->setText(0, tr("Loading..."));
  ModelList *list = install::PrinterList();
  list->Clear();
  lv_company->clear();
  lv_PrinterDriver->clear();
  QStringList unreadable;
  const QString folder = QFileInfo(picked).absolutePath();
  install::LoadDriverFilesFromFolder(folder, *list,
                                     [&unreadable](const install::InfError &e) {
                                       unreadable << e.ToString();
                                     });
  FillManufacturers();
  Preselect();
  if (!Selected(lv_company) && lv_company->topLevelItemCount() > 0)
    Select(lv_company, lv_company->topLevelItem(0));
  if (list->Count() == 0) {
    QString text = tr("No printer driver was found in %1").arg(folder);
    if (!unreadable.isEmpty())
      text +=
          QStringLiteral("\n") + unreadable.mid(0, 5).join(QLatin1Char('\n'));
    MSGDLG(util::kMsgWarning, QString(), text);
  }
}

void InstallWizard::lv_companySelectItem() {
  lv_PrinterDriver->clear();
  lv_PrinterDriver->setToolTip(QString());
  const QTreeWidgetItem *company = Selected(lv_company);
  if (!company)
    return;
  ++driverRows_;
  for (const PrinterModel &m :
       install::PrinterList()->ModelsOf(company->text(0))) {
    auto *item = new QTreeWidgetItem(lv_PrinterDriver, {m.name, m.driverRef});
    item->setData(0, kSourceRole, int(m.source));
  }
}

void InstallWizard::lv_PrinterDriverSelectItem() {
  QTreeWidgetItem *driver = Selected(lv_PrinterDriver);
  if (!driver)
    return;
  lv_PrinterDriver->setToolTip(driver->text(1));
  if (driver->data(0, kNeedsRole).isValid())
    return; // checked before
  driver->setData(0, kNeedsRole, QString());
  // Checking every driver of a maker would ask the spooler for hundreds of
  // PPDs; the one picked is checked, off this thread, and marked.
  PrinterModel m;
  m.name = DriverName(driver);
  m.driverRef = driver->text(1);
  m.source = DriverSource(driver->data(0, kSourceRole).toInt());
  const int row = lv_PrinterDriver->indexOfTopLevelItem(driver);
  const int rows = driverRows_;
  install::RequestMissingDriverPrograms(m).Then(
      this, [this, row, rows, name = m.name](const QStringList &missing) {
        if (rows != driverRows_ || missing.isEmpty())
          return; // the list was filled anew meanwhile
        QTreeWidgetItem *item = lv_PrinterDriver->topLevelItem(row);
        if (!item || DriverName(item) != name)
          return;
        const QString needs = install::DriverNeedsText(missing);
        item->setData(0, kNameRole, name);
        item->setData(0, kNeedsRole, needs);
        item->setText(0, QStringLiteral("%1 (%2)").arg(name, needs));
        if (Selected(lv_PrinterDriver) == item)
          lbl_fit->setText(MissingProgramsText(name, needs));
      });
}

// ---- page 3: names and installation
// --------------------------------------------

void InstallWizard::ts3Show() {
  if (const QTreeWidgetItem *printer = SelectedPrinter()) {
    edt_port_name->setText(install::PortNameFor(
        printer->text(0), printer->text(1), printer->text(2)));
    edt_ip_addr->setText(printer->text(1));
    edt_port->setText(printer->text(2));
  }
  if (const QTreeWidgetItem *driver = Selected(lv_PrinterDriver)) {
    edt_printer_name->setText(DriverName(driver));
    // The picked entry itself: with two drivers of one name, the one chosen.
    edt_inf_path->setText(driver->text(1));
    edt_driver_name->setText(DriverName(driver));
  }
  btn_Previous->setEnabled(true);
  btn_Next->setEnabled(false);
  UpdateFollowChoice();
}

void InstallWizard::UpdateFollowChoice() {
  chk_follow->setChecked(false);
  chk_follow->setEnabled(false);
  if (!install::FollowBackendInstalled()) {
    chk_follow->setToolTip(tr("The spooler's ruze3 backend, which finds a box "
                              "by its serial number, is not installed here "
                              "(it comes with the ruze3 package)"));
    return;
  }
  const QString ip = edt_ip_addr->text();
  if (!util::IsLegalIP(ip))
    return;
  // The box is asked again only at a new address, or when it did not answer.
  if (ip != serialIp_ || boxSerial_.isEmpty()) {
    serialIp_ = ip;
    boxSerial_.clear();
    serialUnanswered_ = false;
    context_.dowork(tr("Asking the box for its serial number..."), [this, ip] {
      // The same search the queue's backend makes later, here only at this
      // address.
      discovery::BoxFound found;
      util::RunOffThread([&] { found = discovery::FindBox({.askFirst = ip}); });
      if (found.outcome == discovery::BoxFound::Outcome::Found)
        boxSerial_ = found.serial;
      serialUnanswered_ =
          found.outcome == discovery::BoxFound::Outcome::NoAnswer;
    });
  }
  const bool known = !boxSerial_.isEmpty();
  chk_follow->setEnabled(known);
  chk_follow->setChecked(known);
  chk_follow->setToolTip(
      known ? tr("The queue finds the box %1 by its serial number when DHCP "
                 "gives it "
                 "another address")
                  .arg(boxSerial_)
      : serialUnanswered_
          ? tr("The box at %1 did not answer").arg(ip)
          : tr("The box at %1 did not report its serial number").arg(ip));
}

void InstallWizard::btn11Click() {
  if (MSGDLG(util::kMsgConfirm, QString(),
             tr("Do you want to install the printer now?")) !=
      util::kMsgResultOk)
    return;
  const QString name = edt_printer_name->text();
  if (name.trimmed().isEmpty()) {
    edt_printer_name->setFocus();
    MSGDLG(util::kMsgWarning, QString(), tr("Please enter the printer name"));
    return;
  }
  if (install::CheckInstalledPrintName(name)) {
    edt_printer_name->setFocus();
    MSGDLG(
        util::kMsgWarning, QString(),
        tr("The printer name is the same, please modify it before installing"));
    return;
  }
  bool portIsNumber = false;
  const int boxPort = edt_port->text().toInt(&portIsNumber);
  if (portIsNumber) {
    if (const auto existing = install::QueueForPrinter(
            edt_ip_addr->text(), boxPort, KnownSerial())) {
      const QString ask = tr("This printer already has the queue %1 (\"%2\"). "
                             "Use that queue instead of "
                             "making a second one?")
                              .arg(existing->first, existing->second);
      if (MSGDLG(util::kMsgConfirm, QString(), ask) == util::kMsgResultOk) {
        installedName_ = existing->first;
        btn_testpage->setEnabled(true);
        return;
      }
    }
    install::ActionResult reach;
    util::RunOffThread([&, ip = edt_ip_addr->text()] {
      reach = install::CheckPrinterPort(ip, boxPort);
    });
    if (!reach.ok && MSGDLG(util::kMsgConfirm, QString(),
                            reach.message + tr("\nMake the queue anyway?")) !=
                         util::kMsgResultOk)
      return;
  }
  btn_testpage->setEnabled(false);
  const QTreeWidgetItem *server = Selected(lv_device);
  const QString location = install::BoxLocation(
      server ? server->text(0) : QString(), edt_ip_addr->text());
  context_.dowork(tr("Installing printer..."),
                  [this, name, driver = edt_driver_name->text(),
                   portName = edt_port_name->text(), inf = edt_inf_path->text(),
                   ip = edt_ip_addr->text(), port = edt_port->text(), location,
                   serial = FollowSerial()] {
                    InstallSteps(name, driver, portName, inf, ip, port,
                                 location, serial);
                  });
}

void InstallWizard::InstallSteps(const QString &printerName,
                                 const QString &driverName,
                                 const QString &portName,
                                 const QString &infPath, const QString &ip,
                                 const QString &portText,
                                 const QString &location,
                                 const QString &followSerial) {
  Progress(tr("Adding port..."));
  bool isNumber = false;
  const int port = portText.toInt(&isNumber);
  if (!isNumber)
    throw util::AppError(tr("'%1' is not a valid integer value").arg(portText));
  if (!(followSerial.isEmpty()
            ? install::AddPrinterPort(portName, ip, port)
            : install::AddFollowingPort(portName, followSerial, ip, port))) {
    Progress(tr("Failed to add port, please try again"));
    util::Delay(1000);
    return;
  }

  Progress(tr("installing printer..."));
  install::InstallResult result = install::AddPrinterQueue(
      printerName, driverName, portName, infPath, location);
  if (result.needsRawConsent) {
    if (MSGDLG(util::kMsgConfirm, QString(), result.reason) !=
        util::kMsgResultOk)
      return;
    result = install::AddPrinterQueue(printerName, driverName, portName,
                                      infPath, location, true);
  }
  if (!result.ok) {
    // The spooler said no (no right to add printers, a driver it lacks):
    // its reason now, not a time-out half a minute later.
    MSGDLG(util::kMsgWarning, QString(), result.reason);
    return;
  }

  QElapsedTimer since;
  since.start();
  bool done = false;
  while (since.elapsed() < kInstallWaitMs) {
    QCoreApplication::processEvents();
    if (install::CheckInstalledPrintName(printerName)) {
      done = true;
      break;
    }
    const qint64 left = qMax<qint64>(0, kInstallWaitMs - since.elapsed());
    Progress(tr("installing printer[%1]").arg(left / 1000));
    util::Delay(1000);
  }
  if (!done) {
    MSGDLG(util::kMsgInfo, QString(),
           tr("Installation timed out, please try again"));
    return;
  }

  installedName_ = printerName;
  btn_testpage->setEnabled(true);
  if (!result.note.isEmpty())
    MSGDLG(util::kMsgInfo, QString(), result.note);
  const install::UrlOpener opener = context_.openUrl
                                        ? context_.openUrl
                                        : install::UrlOpener([](const QUrl &u) {
                                            return QDesktopServices::openUrl(u);
                                          });
  if (chk_OpenProperties->isChecked()) {
    const install::ActionResult opened =
        install::OpenPrinterProperties(printerName, opener);
    if (!opened.ok)
      MSGDLG(util::kMsgWarning, QString(), opened.message);
  }
  if (chk_OpenControlPanel->isChecked()) {
    const install::ActionResult opened =
        install::OpenSystemPrinterWindow(opener);
    if (!opened.ok)
      MSGDLG(util::kMsgWarning, QString(), opened.message);
  }
}

void InstallWizard::btn_testpageClick() {
  install::ActionResult sent;
  context_.dowork(tr("Printing the test page..."), [this, &sent] {
    sent = install::PrintTestPage(installedName_);
  });
  MSGDLG(sent.ok ? util::kMsgInfo : util::kMsgWarning, QString(), sent.message);
}

} // namespace install
