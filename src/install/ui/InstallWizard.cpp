/*
 * Runs a three-page printer set-up wizard. Page 1 lists the servers heard through the
 * BoxDirectory, or reached by a typed address, and the printers each one announced. Page 2 leaves
 * the choice of driver to DriverPage. Page 3 copies the address, port and a name from those
 * choices, asks the box for its serial number and installs the printer. Every slow step goes
 * through Run, which keeps one cancel per running job in cancels_ and drops each done callback
 * once the window is gone. Questions raised during installation come back through
 * MessageBoxAnswers, which asks the user with the WorkRequest's Confirm.
 */
#include "InstallWizard.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QShowEvent>

#include "discovery/BoxDirectory.h"
#include "discovery/FindBox.h"
#include "discovery/ui/AddressDialog.h"
#include "install/DeviceUris.h"
#include "install/DriverPrograms.h"
#include "install/PrinterCatalogue.h"
#include "install/QueueNames.h"
#include "install/Queues.h"
#include "install/TestPage.h"
#include "install/ui/DriverPreselect.h"
#include "install/ui/WizardPictures.h"
#include "install/ui/WizardWidgets.h"
#include "links/net/NetLink.h"
#include "protocol/Commands.h"
#include "util/Ipv4Text.h"
#include "util/MsgDlg.h"
#include "util/SafeSlot.h"

// Lets BoxAnnouncement be stored in a QVariant: AddServer stores it under kBoxRole and
// onServerSelected reads it back with value<>().
Q_DECLARE_METATYPE(protocol::BoxAnnouncement)

namespace install {

using namespace wizard;  // the pages' own widgets

namespace {

using util::MSGDLG;

// The texts of the wizard's messages and progress steps.

constexpr int kIdRole = Qt::UserRole;           // printerList: the printer's IEEE 1284 id
constexpr int kUnknownRole = Qt::UserRole + 1;  // printerList: the row stands for an unknown model
constexpr int kBoxRole = Qt::UserRole + 5;      // serverList: what the server announced (BoxAnnouncement)

QString PrinterKey(const QTreeWidgetItem *item) {
  if (!item) return {};
  return item->text(0) + QLatin1Char('\n') + item->text(1) + QLatin1Char('\n') + item->text(2) + QLatin1Char('\n') +
         item->data(0, kIdRole).toString();
}

}  // namespace

// setCurrentIndex(0) on the page that is already current emits no currentChanged, so PageShown is
// not reached and ServerPageShown is called directly. The directory is only connected when one was
// given; its boxes are listed later, by showEvent.
void InstallWizard::Start() {
  install::MakeCatalogue();
  pages->setCurrentIndex(0);
  ServerPageShown();
  if (const discovery::BoxDirectory *boxes = context_.boxes) {
    using discovery::BoxDirectory;
    // Both added and changed go to BoxHeard, which skips addresses already listed, so a change
    // never updates a row that already exists.
    connect(boxes, &BoxDirectory::added, this, [this](const QString &a) { util::RunGuarded([&] { BoxHeard(a); }); });
    connect(boxes, &BoxDirectory::changed, this, [this](const QString &a) { util::RunGuarded([&] { BoxHeard(a); }); });
    connect(boxes, &BoxDirectory::removed, this,
            [this](const QString &a) { util::RunGuarded([&] { BoxDropped(a); }); });
    connect(boxes, &BoxDirectory::cleared, this, util::Safe(this, &InstallWizard::HeardBoxesDropped));
  }
}

// Only a show made by the program, not one from the window system, rebuilds the lists, so each
// reopening drops a typed server.
void InstallWizard::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) util::RunGuarded([this] { ListServersAnew(); });
}

// heardRows_ must be emptied together with serverList, whose clear() deletes the items the hash
// points to.
void InstallWizard::ListServersAnew() {
  serverList->clear();
  heardRows_.clear();
  typedAddress_.clear();
  printerList->clear();
  ListHeardBoxes();
}

// Each job still running is cancelled; its done callback is dropped anyway by the QPointer check
// in Run.
InstallWizard::~InstallWizard() {
  for (const auto &[id, cancel] : cancels_) cancel();
}

// Without a start function, the work and then done run at once on this thread, and nothing is
// stored in cancels_.
void InstallWizard::Run(const QString &text, WizardContext::Work work, std::function<void()> done) {
  if (!context_.start) {
    work(protocol::WorkRequest::Here());
    if (done) util::RunGuarded(done);
    return;
  }
  // Ids start at 1 and only grow, so each running job has its own key in cancels_ and its done
  // callback erases only that entry.
  const int id = nextWork_++;
  // The work's end is delivered by the main window, which outlives this
  // window: what it does here is dropped once this window has gone.
  QPointer<InstallWizard> self(this);
  std::function<void()> cancel = context_.start(this, text, std::move(work), [self, id, done = std::move(done)] {
    if (!self) return;
    self->cancels_.erase(id);
    if (done) util::RunGuarded(done);
  });
  // A start that ran the work at once has delivered its end already.
  if (self && cancel) cancels_.emplace(id, std::move(cancel));
}

// ---- page 1 ----------------------------------------------------------------

void InstallWizard::AddServer(const QString &ip, const protocol::BoxAnnouncement &box, int picture) {
  // A server that announced no name gets an empty first column.
  auto *item = new QTreeWidgetItem(serverList, {box.name.value_or(QString()), ip});
  // Names alike but for their end (a hundred boxes of one make) are told
  // apart in the tool tip and by the middle being elided.
  item->setToolTip(0, box.name.value_or(QString()));
  item->setIcon(0, PictureIcon(WizardPicture(picture)));
  item->setData(0, kBoxRole, QVariant::fromValue(box));
  // Only rows with the Found picture go into heardRows_, so BoxDropped and HeardBoxesDropped never
  // delete the row of a typed server.
  if (picture == int(WizardPicture::Found)) heardRows_.insert(ip, item);
  // The box the main window is on comes selected, its printers listed.
  if (!context_.currentAddress.isEmpty() && ip == context_.currentAddress && !Selected(serverList))
    Select(serverList, item);
}

// The directory decides the order; BoxHeard filters out repeats, the typed address and boxes
// without a name.
void InstallWizard::ListHeardBoxes() {
  if (!context_.boxes) return;
  for (const discovery::HeardBox *box : context_.boxes->InOrder()) BoxHeard(box->address);
}

void InstallWizard::BoxHeard(const QString &address) {
  // A listed server keeps what it announced when it was listed; the server
  // reached by typed address is not listed twice.
  if (heardRows_.contains(address) || address == typedAddress_) return;
  // context_.boxes is not checked here: BoxHeard is reached only from ListHeardBoxes, which checks
  // it, or from directory notices, which are connected only when it is set.
  const discovery::HeardBox *box = context_.boxes->Find(address);
  // An unnamed box is listed later, when a changed notice arrives after its announcement names it.
  if (!box || !box->announced.name) return;  // listed once it names itself
  AddServer(address, box->announced, int(WizardPicture::Found));
}

void InstallWizard::BoxDropped(const QString &address) {
  // take() returns null for an address that is not listed, so an unknown drop does nothing.
  // Deleting the item also removes it from the tree.
  if (QTreeWidgetItem *item = heardRows_.take(address)) delete item;
}

void InstallWizard::HeardBoxesDropped() {
  // std::as_const keeps the range loop from detaching the hash.
  for (QTreeWidgetItem *item : std::as_const(heardRows_)) delete item;
  heardRows_.clear();
}

// Clearing the selection leaves the printer list as it was.
void InstallWizard::onServerSelected() {
  if (QTreeWidgetItem *server = Selected(serverList))
    AddPrinter(server->data(0, kBoxRole).value<protocol::BoxAnnouncement>(), server->text(1));
}

// The IEEE 1284 id and the unknown flag stored on column 0 are read back by PrinterForDrivers and
// InstallPageShown.
void InstallWizard::AddPrinter(const protocol::BoxAnnouncement &box, const QString &ip) {
  printerList->clear();
  for (const PrinterRow &row : PrinterRows(box, ip)) {
    auto *item = new QTreeWidgetItem(printerList, {row.model, row.ip, row.port});
    item->setIcon(0, PictureIcon(row.unknown ? WizardPicture::Unknown : WizardPicture::Found));
    item->setData(0, kIdRole, row.ieee1284);
    item->setData(0, kUnknownRole, row.unknown);
  }
}

// The dialog deletes itself once closed. open() returns at once, and the address is read only when
// accepted fires.
void InstallWizard::onAddServerClicked() {
  auto *dialog = new discovery::AddressDialog(this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QDialog::accepted, this,
          [this, dialog] { util::RunGuarded([&] { AskServer(dialog->addressEdit->text()); }); });
  dialog->open();
}

// reply is shared because the work and done callbacks run separately, possibly on different
// threads; done reads what the work wrote.
void InstallWizard::AskServer(const QString &ip) {
  if (!util::IsLegalIP(ip)) {
    MSGDLG(util::kMsgWarning, QString(), tr("The IP address entered is incorrect, please try again"));
    return;
  }
  auto reply = std::make_shared<protocol::Reply>();
  Run(
      tr("Connecting..."),
      [ip, reply](const protocol::WorkRequest &request) {
        auto session = std::make_shared<protocol::BoxSession>(std::make_shared<links::NetLink>(ip));
        // Not owned: the cancellation outlives the session, which ends here.
        session->Watch(std::shared_ptr<const platform::Cancellation>(std::shared_ptr<void>(), &request.cancel));
        *reply = protocol::get_system_info(*session);
      },
      [this, ip, reply] { ServerAnswered(ip, *reply); });
}

// A server that answered replaces the whole list. typedAddress_ is set before ListHeardBoxes so
// the heard copy of this address is skipped. AddPrinter is called directly because the new row is
// selected only when it matches currentAddress.
void InstallWizard::ServerAnswered(const QString &ip, const protocol::Reply &reply) {
  if (reply.outcome == protocol::Outcome::Cancelled) return;  // the user ended it
  if (!reply.Ok() || reply.text.isEmpty()) {
    MSGDLG(util::kMsgWarning, QString(), tr("Connection failed, please try again"));
    return;
  }
  const protocol::BoxAnnouncement server = protocol::ReadSystemInfo(reply.Text());
  serverList->clear();
  heardRows_.clear();
  typedAddress_ = ip;
  AddServer(ip, server, int(WizardPicture::TypedServer));
  AddPrinter(server, ip);
  // The boxes heard come back beside it, except one at the same address.
  ListHeardBoxes();
}

QTreeWidgetItem *InstallWizard::SelectedPrinter() const { return Selected(printerList); }

// Returns nullopt while no printer row is selected.
std::optional<PrinterForDriver> InstallWizard::PrinterForDrivers() const {
  const QTreeWidgetItem *printer = SelectedPrinter();
  if (!printer) return std::nullopt;
  return PrinterForDriver{printer->text(0), printer->data(0, kIdRole).toString(),
                          printer->data(0, kUnknownRole).toBool(), PrinterKey(printer)};
}

// ---- moving between pages
// ----------------------------------------------------

void InstallWizard::onNextClicked() {
  // Each page has its own gate: page 0 needs a printer, page 1 needs a picked driver, and a driver
  // that lacks programs needs the user's consent.
  const int page = pages->currentIndex();
  if (page == 0 && !SelectedPrinter()) {
    MSGDLG(util::kMsgWarning, QString(), tr("Please select the printer to be installed in the printer list"));
    return;
  }
  const std::optional<PickedDriver> driver = page == 1 ? driverPage->Picked() : std::nullopt;
  if (page == 1 && !driver) {
    MSGDLG(util::kMsgWarning, QString(), tr("Please select the correct printer driver in the driver list"));
    return;
  }
  if (page == 1 && !driver->needs.isEmpty()) {
    // Moves on only once the user takes the driver as it is.
    util::IfConfirmed(this, MissingProgramsText(driver->name, driver->needs) + tr("\nUse it anyway?"),
                      [this, ref = driver->driverRef] {
                        // The answer arrives later. If the user has left page 1 meanwhile, nothing
                        // happens.
                        if (pages->currentIndex() != 1) return;
                        // Recorded so that DriverLacksPrograms is not asked again for this driver
                        // during installation.
                        acceptedLacking_ = ref;
                        pages->setCurrentIndex(2);
                      });
    return;
  }
  // Moving past a driver that lacks nothing forgets any earlier consent.
  if (page == 1) acceptedLacking_.clear();
  // Page 2 is the last one, and its Next button is disabled in any case.
  if (page < 2) pages->setCurrentIndex(page + 1);
}

void InstallWizard::onPreviousClicked() {
  if (pages->currentIndex() > 0) pages->setCurrentIndex(pages->currentIndex() - 1);
}

void InstallWizard::PageShown(int index) {
  // Enter moves on: to the next page, and on the last page it installs.
  (index == 2 ? installButton : nextButton)->setDefault(true);
  (index == 2 ? nextButton : installButton)->setDefault(false);
  // Each page sets the enabled state of Previous and Next itself.
  if (index == 0) ServerPageShown();
  if (index == 1) DriverPageShown();
  if (index == 2) InstallPageShown();
}

void InstallWizard::ServerPageShown() {
  previousButton->setEnabled(false);
  nextButton->setEnabled(true);
}

void InstallWizard::DriverPageShown() {
  previousButton->setEnabled(true);
  nextButton->setEnabled(true);
  // DriverPage refreshes itself each time it is shown.
  driverPage->Shown();
}

// ---- page 3: names and installation
// --------------------------------------------

void InstallWizard::InstallPageShown() {
  // The address and port are copied from the selected printer each time page 3 is shown, which
  // overwrites what was typed there before.
  const QTreeWidgetItem *printer = SelectedPrinter();
  if (printer) {
    addressEdit->setText(printer->text(1));
    portEdit->setText(printer->text(2));
  }
  if (const std::optional<PickedDriver> driver = driverPage->Picked()) {
    // Named after the printer, not after its driver's words ("Postscript",
    // "(recommended)", "using brlaser v6"): the queue's name comes from it.
    const bool modelKnown =
        printer && !printer->data(0, kUnknownRole).toBool() && !printer->text(0).trimmed().isEmpty();
    // simplified() trims and collapses inner whitespace, e.g. "  Laser   5000 " becomes "Laser
    // 5000". An unknown or blank model falls back to a name taken from the driver.
    printerNameEdit->setText(modelKnown ? printer->text(0).simplified() : install::PrinterNameOfDriver(driver->name));
    driverRefEdit->setText(driver->driverRef);
    driverNameEdit->setText(driver->name);
  }
  previousButton->setEnabled(true);
  nextButton->setEnabled(false);
  // The properties are offered where a desktop tool shows them.
  const bool tool = install::PrinterToolInstalled();
  openPropertiesCheck->setEnabled(tool);
  openPropertiesCheck->setChecked(tool);
  UpdateFollowChoice();
  // Runs after UpdateFollowChoice so the URI includes a serial that is already known for this
  // address.
  ShowDeviceUri();
}

void InstallWizard::ShowDeviceUri() {
  bool isNumber = false;
  // A port that is not a number, e.g. "91a0", empties the URI; "9100" gives port 9100.
  // FollowSerial is empty unless follow is checked and the serial belongs to the shown address.
  const int port = portEdit->text().toInt(&isNumber);
  deviceUriEdit->setText(isNumber ? install::DeviceUriFor(addressEdit->text(), port, FollowSerial()) : QString());
}

// Starts unchecked and disabled. It returns early when following is not possible on this platform,
// when the backend is missing or when the address is illegal.
void InstallWizard::UpdateFollowChoice() {
  followCheck->setChecked(false);
  followCheck->setEnabled(false);
  if (!install::kFollowQueuesHere) {
    followCheck->setText(tr("Follow the box when its address changes (only on Linux)"));
    followCheck->setToolTip(tr("Queues that find their box by its serial number are made on Linux only"));
    return;
  }
  if (!install::FollowBackendInstalled()) {
    followCheck->setToolTip(
        tr("The spooler's ruze3 backend, which finds a box "
           "by its serial number, is not installed here "
           "(it comes with the ruze3 package)"));
    return;
  }
  const QString ip = addressEdit->text();
  if (!util::IsLegalIP(ip)) return;
  // The box is asked again only at a new address, or when it did not answer.
  if (ip == serialIp_ && (!boxSerial_.isEmpty() || askingSerial_)) {
    ShowFollowChoice();
    return;
  }
  // The state is reset before asking, so KnownSerial stays empty until this answer arrives.
  serialIp_ = ip;
  boxSerial_.clear();
  serialUnanswered_ = false;
  askingSerial_ = true;
  auto found = std::make_shared<discovery::BoxFound>();
  Run(
      tr("Asking the box for its serial number..."),
      [ip, found](const protocol::WorkRequest &request) {
        // The same search the queue's backend makes later, here only at
        // this address.
        discovery::BoxSearch search{.askFirst = ip};
        search.askSerial = [&request](const QString &address) {
          return links::AskBoxSerial(address, {.cancel = &request.cancel});
        };
        *found = discovery::FindBox(search);
        // A cancelled search is reported as unanswered, not as a box that kept its serial number
        // to itself.
        if (request.cancel.Cancelled()) found->outcome = discovery::BoxFound::Outcome::NoAnswer;
      },
      [this, ip, found] {
        // The serial number is passed on only for Found.
        SerialAnswered(ip, found->outcome == discovery::BoxFound::Outcome::Found ? found->serial : QString(),
                       found->outcome == discovery::BoxFound::Outcome::NoAnswer);
      });
}

void InstallWizard::SerialAnswered(const QString &ip, const QString &serial, bool unanswered) {
  // An answer for an address the page no longer shows is of no use.
  if (ip != serialIp_) return;
  askingSerial_ = false;
  boxSerial_ = serial;
  serialUnanswered_ = unanswered;
  ShowFollowChoice();
  ShowDeviceUri();
}

void InstallWizard::ShowFollowChoice() {
  const QString ip = addressEdit->text();
  // Following is offered and turned on only when the serial belongs to the address shown now.
  const bool known = !KnownSerial().isEmpty();
  followCheck->setEnabled(known);
  followCheck->setChecked(known);
  // While the ask runs, no reason is shown.
  if (askingSerial_) {
    followCheck->setToolTip(QString());
    return;
  }
  followCheck->setToolTip(known ? tr("The queue finds the box %1 by its serial number when DHCP "
                                     "gives it "
                                     "another address")
                                      .arg(boxSerial_)
                          : serialUnanswered_ ? tr("The box at %1 did not answer").arg(ip)
                                              : tr("The box at %1 did not report its serial number").arg(ip));
}

namespace {

// The use case's questions, asked from the installation's own thread and
// answered by the user with the wizard's message boxes on the window's.
class MessageBoxAnswers final : public install::InstallQuestions {
 public:
  // Holds only a reference to the request, so it must not outlive the work call that owns it;
  // InstallConfirmed builds it as a local inside that call.
  MessageBoxAnswers(const protocol::WorkRequest &request, QString acceptedLacking)
      : request_(request), acceptedLacking_(std::move(acceptedLacking)) {}

  Answer PortSilent(const QString &why) override {
    return Confirmed(why + InstallWizard::tr("\nMake the queue anyway?")) ? Answer::Yes : Answer::No;
  }
  Answer QueueExists(const QString &queue, const QString &description) override {
    // Cancel stops the installation: one printer, one queue.
    return Confirmed(InstallWizard::tr("This printer already has the queue %1 "
                                       "(\"%2\"). Use that queue instead of "
                                       "making a second one?")
                         .arg(queue, description))
               ? Answer::Yes
               : Answer::Cancel;
  }
  Answer OnlyRawQueue(const QString &question) override { return Confirmed(question) ? Answer::Yes : Answer::No; }
  Answer DriverLacksPrograms(const QString &driverName, const QStringList &missing) override {
    // InstallConfirmed passes a non-empty value only when it matches the driverRef being
    // installed.
    if (!acceptedLacking_.isEmpty()) return Answer::Yes;  // asked at Next already
    return Confirmed(MissingProgramsText(driverName, install::DriverNeedsText(missing)) +
                     InstallWizard::tr("\nUse it anyway?"))
               ? Answer::Yes
               : Answer::No;
  }
  void Begins(Step step) override {
    // Only these two steps are shown; every other step passes without a message.
    if (step == Step::MakingQueue) request_.Say(InstallWizard::tr("installing printer..."));
    if (step == Step::WaitingForAnotherInstall)
      request_.Say(InstallWizard::tr("Waiting for another printer installation on this computer to finish..."));
  }

 private:
  bool Confirmed(const QString &text) const { return request_.Confirm(text); }
  const protocol::WorkRequest &request_;
  QString acceptedLacking_;
};

}  // namespace

install::InstallRequest InstallWizard::Request(int port) const {
  install::InstallRequest request;
  request.printerName = printerNameEdit->text();
  const QString ref = driverRefEdit->text();
  request.driver.driverRef = ref;
  request.driver.name = driverNameEdit->text();
  // The picked entry, or a driver file given by its path.
  request.driver.source = ref.endsWith(QLatin1String(".inf"), Qt::CaseInsensitive) ? DriverSource::InfFile
                          : ref.endsWith(QLatin1String(".ppd"), Qt::CaseInsensitive) && QFileInfo(ref).isFile()
                              ? DriverSource::PpdFile
                              : DriverSource::Spooler;
  request.address = addressEdit->text();
  request.port = port;
  request.serial = FollowSerial();
  // Following is on exactly when FollowSerial has a serial number.
  request.follow = !request.serial.isEmpty();
  const QTreeWidgetItem *server = Selected(serverList);
  // With no server selected, the location is built from the address alone.
  request.location = install::BoxLocation(server ? server->text(0) : QString(), request.address);
  return request;
}

void InstallWizard::onInstallClicked() {
  util::IfConfirmed(this, tr("Do you want to install the printer now?"),
                    [this] { util::RunGuarded([this] { InstallConfirmed(); }); });
}

void InstallWizard::InstallConfirmed() {
  if (printerNameEdit->text().trimmed().isEmpty()) {
    printerNameEdit->setFocus();
    MSGDLG(util::kMsgWarning, QString(), tr("Please enter the printer name"));
    return;
  }
  bool isNumber = false;
  const int port = portEdit->text().toInt(&isNumber);
  // A non-numeric port is thrown as an AppError with its text instead of being returned.
  if (!isNumber) throw util::AppError(tr("'%1' is not a valid integer value").arg(portEdit->text()));
  const install::InstallRequest request = Request(port);
  // Consent given at Next counts only for the same driverRef; a driver changed since then is asked
  // about again.
  const QString accepted = acceptedLacking_ == request.driver.driverRef ? acceptedLacking_ : QString();
  // Disabled while installing; Tell enables it again only when a queue exists.
  testPageButton->setEnabled(false);
  auto outcome = std::make_shared<install::InstallOutcome>();
  Run(
      tr("Installing printer..."),
      [request, accepted, outcome](const protocol::WorkRequest &work) {
        // Lives inside the work call, so its reference to work stays valid for every question.
        MessageBoxAnswers answers(work, accepted);
        *outcome = install::InstallPrinter(request, answers, work.cancel);
      },
      [this, outcome] { Tell(*outcome); });
}

void InstallWizard::Tell(const install::InstallOutcome &outcome) {
  using Result = install::InstallOutcome::Result;
  using Refusal = install::InstallOutcome::Refusal;
  // A queue is recorded for the test page even when the outcome is otherwise a refusal.
  if (outcome.HasQueue()) {
    installedQueue_ = outcome.queueName;
    testPageButton->setEnabled(true);
  }
  if (outcome.result == Result::Refused) {
    QString text = outcome.reason;
    switch (outcome.refusal) {
      case Refusal::NameTaken:
        printerNameEdit->setFocus();
        text =
            tr("The printer name is the same, please modify it before "
               "installing");
        break;
      case Refusal::BadAddress:
        text = tr("The IP address entered is incorrect, please try again");
        break;
      case Refusal::NoFollowBackend:
        text =
            tr("The spooler's ruze3 backend, which finds a box by its serial "
               "number, is not installed here (it comes with the ruze3 "
               "package)");
        break;
      case Refusal::NoSerialReported:
        text = tr("The box at %1 did not report its serial number").arg(addressEdit->text());
        break;
      case Refusal::SerialUnanswered:
        text = tr("The box at %1 did not answer").arg(addressEdit->text());
        break;
      // These keep the spooler's own reason from outcome.reason.
      case Refusal::Spooler:
      case Refusal::None:
        break;
    }
    // The spooler said no (no right to add printers, a driver it lacks):
    // its reason at once.
    MSGDLG(util::kMsgWarning, QString(), text);
    return;
  }
  if (outcome.cancelled) {
    MSGDLG(util::kMsgInfo, QString(), tr("The installation was cancelled; no queue was made."));
    return;
  }
  // Outcomes that neither refused, cancelled nor installed are not reported.
  if (outcome.result != Result::Installed) return;
  // Said in every case, whatever is opened next.
  QString text = tr("The printer \"%1\" is installed as the queue %2.").arg(outcome.description, outcome.queueName);
  if (!outcome.note.isEmpty()) text += QStringLiteral("\n\n") + outcome.note;
  MSGDLG(util::kMsgInfo, QString(), text);
  // When the context gives no opener, QDesktopServices::openUrl is used.
  const install::UrlOpener opener =
      context_.openUrl ? context_.openUrl
                       : install::UrlOpener([](const QUrl &u) { return QDesktopServices::openUrl(u); });
  // The tool is checked again here because the choice was made when page 3 was shown.
  if (openPropertiesCheck->isChecked() && install::PrinterToolInstalled()) {
    const install::ActionResult opened = install::OpenPrinterProperties(outcome.queueName, opener);
    if (!opened.ok) MSGDLG(util::kMsgWarning, QString(), opened.message);
  }
  if (openPrintersCheck->isChecked()) {
    const install::ActionResult opened = install::OpenSystemPrinterWindow(opener);
    if (!opened.ok) MSGDLG(util::kMsgWarning, QString(), opened.message);
  }
}

// The queue is captured by value at click time, so a later installation does not change where this
// page goes.
void InstallWizard::onTestPageClicked() {
  auto sent = std::make_shared<install::ActionResult>();
  Run(
      tr("Printing the test page..."),
      [queue = installedQueue_, sent](const protocol::WorkRequest &request) {
        *sent = install::PrintTestPage(queue, install::kTestPageWaitMs, request.cancel);
      },
      [sent] { MSGDLG(sent->ok ? util::kMsgInfo : util::kMsgWarning, QString(), sent->message); });
}

}  // namespace install
