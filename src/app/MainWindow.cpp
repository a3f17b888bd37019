/*
 * Runs the window that configures one box at a time over USB, the network or the Internet. The
 * constructor builds the page, starts two timers and wires each button to a handler, and StartUp
 * opens the links and starts listening for boxes that announce themselves. Sessions are kept per
 * link kind and target through weak pointers, and CurrentSession either reuses one or opens a new
 * one. Each page action takes the session that is current at click time and hands its work to
 * BoxRequests through StartForBox, which runs it off the window thread and then calls a done
 * callback on the window. A done callback shows results only if that session is still the one on
 * screen. Wheel events anywhere in the window are caught and turned into single scroll steps, and
 * each step also updates the active page button.
 */
#include "MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QLayout>
#include <QScrollBar>
#include <QShortcut>
#include <QShowEvent>
#include <QWheelEvent>
#include <algorithm>

#include "AddressFollow.h"
#include "AppLinks.h"
#include "BoxRequests.h"
#include "ClickPanel.h"
#include "FleetWindow.h"
#include "discovery/BoxDirectory.h"
#include "discovery/DiscoveryListener.h"
#include "discovery/ui/ConnectDialog.h"
#include "install/ui/InstallWizard.h"
#include "links/net/BoxSerial.h"
#include "links/net/NetLink.h"
#include "platform/DesktopShell.h"
#include "platform/LocalAddresses.h"
#include "protocol/Commands.h"
#include "settings/NetworkPage.h"
#include "settings/NetworkReader.h"
#include "settings/ReadAndShow.h"
#include "settings/SysInfoReader.h"
#include "settings/SystemPage.h"
#include "settings/WifiPage.h"
#include "settings/ui/AdminWindow.h"
#include "settings/ui/SettingsPageWidgets.h"
#include "settings/ui/Tell.h"
#include "util/ErrorReport.h"
#include "util/Ipv4Text.h"
#include "util/MsgDlg.h"
#include "util/SafeSlot.h"
#include "util/ui/DialogPlacement.h"

namespace app {

using protocol::LinkKind;
using settings::Interface;
using util::Safe;

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), boxes_(std::make_unique<discovery::BoxDirectory>()) {
  requests_ = new BoxRequests(this);
  connect(requests_, &BoxRequests::BusyChanged, this, [this] { util::RunGuarded([this] { UpdateSendControls(); }); });
  BuildLayout();
  util::CentreOnScreen(this);
  // pages_ reads the controls that BuildLayout has just filled, so it must be built after
  // BuildLayout. Its callback re-lays out the page whenever the page widgets change what they
  // show.
  pages_ = std::make_unique<settings::SettingsPageWidgets>(controls_, [this] { page->layout()->activate(); });

  // No dialog opens before there is a window to open it over: a timer that
  // ends while the window is hidden (a message box of the start-up) waits
  // for the window to show.
  firstConnectTimer = new QTimer(this);
  // This fires once, 500 ms after start. If the window is still hidden then, onFirstConnectTimer
  // sets firstConnectWaits_ and showEvent starts the timer again.
  firstConnectTimer->setInterval(500);
  firstConnectTimer->setSingleShot(true);
  connect(firstConnectTimer, &QTimer::timeout, this, Safe(this, &MainWindow::onFirstConnectTimer));
  firstConnectTimer->start();

  // This polls once a second, but it is only started in showEvent, so USB is not polled before the
  // window first appears.
  usbPollTimer = new QTimer(this);
  usbPollTimer->setInterval(1000);
  connect(usbPollTimer, &QTimer::timeout, this, Safe(this, &MainWindow::onUsbPollTimer));

  // SetActiveButton marks button i active when i equals int(b), so the indexes used here must
  // follow PageButton's values: System, Eth, Wifi, Install.
  connect(pageButtons_[0], &ClickPanel::clicked, this, Safe(this, &MainWindow::onSystemPageClicked));
  connect(pageButtons_[1], &ClickPanel::clicked, this, Safe(this, &MainWindow::onEthPageClicked));
  connect(pageButtons_[2], &ClickPanel::clicked, this, Safe(this, &MainWindow::onWifiPageClicked));
  connect(pageButtons_[3], &ClickPanel::clicked, this, Safe(this, &MainWindow::onInstallPageClicked));
  const settings::PageControls &c = controls_;
  // This table pairs each page button with its handler, so that the loop below can connect all of
  // them the same way, each wrapped by Safe.
  const struct {
    QPushButton *button;
    void (MainWindow::*handler)();
  } buttons[] = {{c.connect, &MainWindow::onConnectClicked},
                 {c.refresh, &MainWindow::onRefreshClicked},
                 {c.installPrinter, &MainWindow::onInstallPrinterClicked},
                 {c.saveSystem, &MainWindow::onSaveSystemClicked},
                 {c.reboot, &MainWindow::onRebootClicked},
                 {c.eth0.save, &MainWindow::onSaveEth0Clicked},
                 {c.eth1.save, &MainWindow::onSaveEth1Clicked},
                 {c.eth0.check, &MainWindow::onCheckEth0Clicked},
                 {c.eth1.check, &MainWindow::onCheckEth1Clicked},
                 {c.wlan.check, &MainWindow::onCheckWlanClicked},
                 {c.eth0.ping, &MainWindow::onPingEth0Clicked},
                 {c.eth1.ping, &MainWindow::onPingEth1Clicked},
                 {c.wlan.ping, &MainWindow::onPingWlanClicked},
                 {c.scanWifi, &MainWindow::onScanWifiClicked},
                 {c.wlan.save, &MainWindow::onSaveWifiClicked},
                 {c.restartWifi, &MainWindow::onRestartWifiClicked},
                 {c.advanced, &MainWindow::onAdvancedClicked},
                 {c.fleet, &MainWindow::onFleetClicked}};
  for (const auto &b : buttons) connect(b.button, &QPushButton::clicked, this, Safe(this, b.handler));
  // The Advanced button stays hidden for ordinary users; administrators
  // reach the same window with this shortcut.
  auto *advanced = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+A")), this);
  connect(advanced, &QShortcut::activated, this, Safe(this, &MainWindow::onAdvancedClicked));
  // F5 refreshes, as in other desktop tools; not while the box is busy.
  auto *refreshKey = new QShortcut(QKeySequence(Qt::Key_F5), this);
  // The shortcut goes through the button's click, so it follows the same path as the button and is
  // ignored while UpdateSendControls has the button disabled.
  connect(refreshKey, &QShortcut::activated, this, [this] {
    if (controls_.refresh->isEnabled()) controls_.refresh->click();
  });
  auto *fleetKey = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+F")), this);
  connect(fleetKey, &QShortcut::activated, this, Safe(this, &MainWindow::onFleetClicked));
  // The filter on pageScroll is for its resizes. The application-wide filter catches wheel events
  // on every widget of this window; see eventFilter.
  pageScroll->installEventFilter(this);
  qApp->installEventFilter(this);

  // StartUp runs under RunGuarded, so an exception while opening the links does not escape the
  // constructor.
  util::RunGuarded([this] { StartUp(); });
}

void MainWindow::closeEvent(QCloseEvent *e) {
  // Cancelling first ends running requests and their progress windows before the window goes away,
  // since their done callbacks refer to this window.
  requests_->CancelAll();
  QMainWindow::closeEvent(e);
}

// The application outlives this window, so the filter installed in the constructor has to be
// removed here, or events would be sent to a deleted object.
MainWindow::~MainWindow() { qApp->removeEventFilter(this); }

void MainWindow::StartUp() {
  // Until this line links_ is null, and UsbPresent and onUsbPollTimer check for that.
  links_ = std::make_unique<AppLinks>();
  linkKind_ = LinkKind::Usb;
  // The start-up USB session is kept only in session_, not in sessions_. CurrentSession reuses it
  // while the kind stays USB.
  session_ = links_->Open(LinkKind::Usb, QString());
  controls_.localAddresses->setPlainText(platform::LocalIPv4Addresses().join(QLatin1Char('\n')));
  scannedNetworks.clear();
  boxes_->Clear();
  // The listener fills boxes_, which the connect dialog, the install wizard and the fleet window
  // all read.
  listener_ = std::make_unique<discovery::DiscoveryListener>(*boxes_);
  // Activate may throw. The error is only shown as information and start-up goes on without
  // discovery.
  try {
    listener_->Activate();
  } catch (const std::exception &e) {
    // The tool still works by typed address, USB and Internet.
    util::MSGDLG(util::kMsgInfo, QString(), QString::fromUtf8(e.what()));
  }
}

void MainWindow::showEvent(QShowEvent *e) {
  QMainWindow::showEvent(e);
  // USB polling starts on the first show and is not started again after that.
  if (!usbPollTimer->isActive()) usbPollTimer->start();
  // This picks up a first-connect timer that fired while the window was hidden, so the first
  // dialog opens over a visible window.
  if (firstConnectWaits_) {
    firstConnectWaits_ = false;
    firstConnectTimer->start();
  }
}

// at() throws for a panel index outside panels_.
QString MainWindow::PanelText(int panel) const { return panels_.at(size_t(panel))->text(); }

void MainWindow::SetPanelText(int panel, const QString &text) {
  QLabel *p = panels_.at(size_t(panel));
  p->setText(text);
  // A wider font (another system's, a translation's) widens the panel
  // rather than letting its text touch the border; it never shrinks below
  // its usual width.
  const int needed = p->fontMetrics().horizontalAdvance(text) + 2 * p->indent() + 2 * p->frameWidth();
  if (needed > p->width()) p->setFixedWidth(needed);
}

bool MainWindow::UsbPresent() const { return links_ && links_->UsbPresent(); }

void MainWindow::ConnectTo(LinkKind kind, const QString &target) {
  linkKind_ = kind;
  // USB has no target, so the target is cleared. Panel 1 then keeps the last address or ID it
  // showed.
  target_ = kind == LinkKind::Usb ? QString() : target;
  if (kind != LinkKind::Usb) SetPanelText(1, target_);
  switch (kind) {
    case LinkKind::Usb:
      SetPanelText(2, tr("USB"));
      break;
    case LinkKind::Network:
      SetPanelText(2, tr("Network"));
      break;
    case LinkKind::Internet:
      SetPanelText(2, tr("Internet"));
      break;
  }
  // CurrentSession's fast path checks only the link kind. Without this reset, moving from one
  // network address to another would keep the old session.
  session_ = nullptr;
  CurrentSession();
}

// The cache key is the kind's number, a colon and the target, so USB's key ends in the colon.
// Expired entries are dropped first. A session that is still alive, held by a request or by an
// earlier session_, is reused; otherwise a new one is opened and recorded.
std::shared_ptr<protocol::BoxSession> MainWindow::CurrentSession() {
  if (session_ && session_->Kind() == linkKind_) return session_;
  const QString key = QString::number(int(linkKind_)) + QLatin1Char(':') + target_;
  std::erase_if(sessions_, [](const auto &entry) { return entry.second.expired(); });
  if (const auto running = sessions_[key].lock())
    session_ = running;
  else
    sessions_[key] = session_ = links_->Open(linkKind_, target_);
  // Busy state is counted per session, so the send buttons have to be recomputed whenever session_
  // may have changed.
  UpdateSendControls();
  return session_;
}

protocol::BoxSession &MainWindow::Session() { return *CurrentSession(); }

void MainWindow::UpdateSendControls() {
  // Only requests on the session now shown disable these buttons. A request still running on a
  // previous box leaves them enabled.
  const bool busy = session_ && requests_->Busy(session_.get());
  const settings::PageControls &c = controls_;
  for (QPushButton *button : {c.refresh, c.saveSystem, c.reboot, c.eth0.save, c.eth1.save, c.scanWifi, c.wlan.save,
                              c.restartWifi, c.advanced})
    button->setEnabled(!busy);
  // A ping runs by itself, known by its button's name.
  for (QPushButton *button : {c.eth0.check, c.eth1.check, c.wlan.check})
    button->setEnabled(!requests_->Busy(button->objectName()));
}

ProgressWindow *MainWindow::Progress() const { return requests_->Progress(); }

void MainWindow::StartForBox(const std::shared_ptr<protocol::BoxSession> &session, const QString &progressText,
                             std::function<void(const protocol::BoxRequest &)> work, std::function<void()> done) {
  requests_->Start(session, progressText, std::move(work), std::move(done));
}

void MainWindow::TellFor(const std::shared_ptr<protocol::BoxSession> &session, const settings::Notices &notices) {
  // After the notices are shown, the box is read again, but only if the window still exists, still
  // shows that session, and nothing is running on it.
  settings::Tell(notices, [self = QPointer<MainWindow>(this), session] {
    if (self && session == self->session_ && !self->requests_->Busy(session.get())) self->RefreshFrom(session);
  });
}

bool MainWindow::CheckConnection() {
  QString warning;
  // For USB the device must be present; for the network and the Internet only a non-empty target
  // is checked, not whether it answers.
  if (linkKind_ == LinkKind::Usb && !UsbPresent())
    warning = tr("USB is not connected or not recognized, please check and try again");
  else if (linkKind_ == LinkKind::Network && target_.isEmpty())
    warning =
        tr("The IP address is not set, please reconnect Select the "
           "network connection, and select or enter the IP "
           "address");
  else if (linkKind_ == LinkKind::Internet && target_.isEmpty())
    warning = tr("Device ID not set, please re-enter");
  if (warning.isEmpty()) return true;
  util::MSGDLG(util::kMsgWarning, QString(), warning);
  return false;
}

// This only stores the address; onFirstConnectTimer acts on it.
void MainWindow::ConnectOnStart(const QString &address) { startAddress_ = address; }

void MainWindow::onFirstConnectTimer() {
  if (!isVisible()) {
    firstConnectWaits_ = true;
    return;
  }
  // With no start address the connect dialog opens; with one, the window goes straight to that
  // network address and refreshes.
  if (startAddress_.isEmpty())
    controls_.connect->click();
  else
    UseChosenConnection(LinkKind::Network, startAddress_);
}

void MainWindow::onUsbPollTimer() {
  if (!links_) return;
  const links::UsbLink::Presence presence = links_->PollUsb();
  SetPanelText(0, presence.status);
  // A non-empty problem is reported each time it is polled, which is every second while it lasts.
  if (!presence.problem.isEmpty()) util::ReportError(util::AppError(presence.problem));
}

void MainWindow::onConnectClicked() {
  // Only one connect dialog is open at a time; a second click brings the open one to the front.
  if (connectDialog_) {
    connectDialog_->raise();
    return;
  }
  auto *dlg = new discovery::ConnectDialog(
      this, [this] { return UsbPresent(); }, boxes_.get());
  dlg->setAttribute(Qt::WA_DeleteOnClose);
  dlg->ShowMethod(linkKind_);
  connect(dlg, &QDialog::finished, this, [this, dlg](int result) {
    util::RunGuarded([&] {
      // Close means USB, whatever page was shown.
      const LinkKind kind = result == QDialog::Accepted ? dlg->ChosenMethod() : LinkKind::Usb;
      UseChosenConnection(kind, kind == LinkKind::Usb ? target_ : dlg->ChosenTarget());
    });
  });
  connectDialog_ = dlg;
  dlg->open();
}

void MainWindow::UseChosenConnection(LinkKind kind, const QString &target) {
  // This has to be computed before ConnectTo overwrites linkKind_ and target_.
  const bool sameBox = kind == linkKind_ && target == target_;
  ConnectTo(kind, target);
  // What the pages show belongs to the box they were read from.
  if (!sameBox) ClearBoxValues();
  // A box with a request running is asked again once that has ended.
  controls_.refresh->click();
}

void MainWindow::ClearBoxValues() {
  pages_->ShowStatus(settings::SystemStatus::Blank());
  pages_->ShowAddresses(Interface::Eth0, settings::BlankAddresses());
  pages_->ShowAddresses(Interface::Eth1, settings::BlankAddresses());
  pages_->ShowWlanAddresses(settings::BlankAddresses());
}

void MainWindow::onRefreshClicked() {
  if (!CheckConnection()) return;
  RefreshFrom(CurrentSession());
}

void MainWindow::RefreshFrom(const std::shared_ptr<protocol::BoxSession> &session) {
  struct Found {
    // failed starts as Ok, so TellFailure reports nothing when neither question failed.
    protocol::Reply failed{protocol::Outcome::Ok, {}, {}};
    std::optional<settings::ReadValue<settings::SystemStatus>> status;
    std::optional<settings::ReadValue<settings::NetworkSettings>> network;
  };
  // Found is shared between the work, which fills it off the window thread, and the done callback,
  // which reads it on the window.
  const auto found = std::make_shared<Found>();
  StartForBox(
      session, tr("Querying..."),
      [found](const protocol::BoxRequest &request) {
        // One question each, with its own bound: a box that did not answer
        // in time is said to have not answered in that time.
        protocol::Reply reply = protocol::get_system_info(request.session);
        if (!reply.Ok()) {
          found->failed = reply;
          return;
        }
        found->status = settings::ReadReply<settings::SystemStatus>(reply.Text(), &settings::ReadSystemStatus);
        // A system reply that could not be read stops here, so the network question is never
        // asked.
        if (found->status->error) return;
        reply = protocol::get_network_info(request.session);
        if (!reply.Ok()) {
          found->failed = reply;
          return;
        }
        found->network = settings::ReadReply<settings::NetworkSettings>(reply.Text(), &settings::ReadNetworkSettings);
      },
      [this, session, found] {
        // The window shows another box now: what this one said is not shown.
        if (session != session_) return;
        // Each part is shown if it arrived. A failed network question still leaves the system
        // status shown.
        if (found->status) pages_->ShowStatus(found->status->value);
        if (found->network) {
          const settings::NetworkSettings &network = found->network->value;
          if (network.eth0) pages_->ShowAddresses(Interface::Eth0, *network.eth0);
          if (network.eth1) pages_->ShowAddresses(Interface::Eth1, *network.eth1);
          if (network.wlan) pages_->ShowWlanAddresses(*network.wlan);
        }
        // Read errors are reported after the values are shown, and only for the box that is still
        // on screen.
        if (found->status && found->status->error) util::ReportError(util::AppError(*found->status->error));
        if (found->network && found->network->error) util::ReportError(util::AppError(*found->network->error));
        settings::TellFailure(found->failed);
      });
}

void MainWindow::onInstallPrinterClicked() {
  if (wizard_) {
    wizard_->raise();
    return;
  }
  // The wizard lists only boxes that announce themselves while it is open.
  boxes_->Clear();
  install::WizardContext context;
  context.boxes = boxes_.get();
  // The wizard is given a current address only when connected over the network.
  context.currentAddress = linkKind_ == LinkKind::Network ? target_ : QString();
  // The wizard's work runs as the window's requests do, without a box: its
  // progress window is modal to the wizard, and closing this window ends it.
  context.start = [this](QWidget *over, const QString &text, install::WizardContext::Work work,
                         std::function<void()> done) {
    // The fixed key "wizard" names this work in BoxRequests, where the text is shown over the
    // given widget.
    return requests_->StartOver(over, QStringLiteral("wizard"), text, std::move(work), std::move(done));
  };
  context.openUrl = [](const QUrl &url) { return platform::Shell().OpenUrl(url); };
  auto *wizard = new install::InstallWizard(this, context);
  wizard->setAttribute(Qt::WA_DeleteOnClose);
  wizard_ = wizard;
  wizard->open();
}

// --- settings pages ---------------------------------------------------------
// Each page action is a request for the box the window shows when it is
// clicked; its outcome is said for that box, whatever the window shows by
// then.

void MainWindow::onSaveSystemClicked() {
  // The connection is checked first, then the values. A refused value is shown and nothing is
  // sent.
  if (!CheckConnection()) return;
  const settings::SystemSettings values = pages_->SystemShown();
  if (const auto refusal = settings::CheckSystemSettings(values)) {
    settings::Tell({*refusal});
    return;
  }
  // The session is fixed at click time, so the outcome is told for this box even if the user
  // connects elsewhere meanwhile.
  const auto session = CurrentSession();
  const auto notices = std::make_shared<settings::Notices>();
  StartForBox(
      session, settings::SendingText(),
      [values, notices](const protocol::BoxRequest &request) {
        *notices = settings::SendSystemSettings(request, values);
      },
      [this, session, notices] { TellFor(session, *notices); });
}

void MainWindow::onRebootClicked() {
  // The connection is checked only after the user confirms.
  util::IfConfirmed(this, settings::RebootQuestion(), [this] { util::RunGuarded([this] { RebootConfirmed(); }); });
}

void MainWindow::RebootConfirmed() {
  if (!CheckConnection()) return;
  const auto session = CurrentSession();
  const auto notices = std::make_shared<settings::Notices>();
  StartForBox(
      session, QString(), [notices](const protocol::BoxRequest &request) { *notices = settings::SendReboot(request); },
      [this, session, notices] { TellFor(session, *notices); });
}

void MainWindow::AfterAddressSaved(const std::shared_ptr<protocol::BoxSession> &session) {
  // Over USB or the broker the tool reaches the box whatever its address.
  const auto *net = dynamic_cast<const links::NetLink *>(&session->link());
  // Over USB or the broker nothing has to follow the new address.
  if (!net) return;
  const QString old = net->Host();
  // A host that is not a legal IPv4 address is not followed.
  if (!util::IsLegalIP(old)) return;
  // Calls handed back are delivered only while this window's requests, and
  // so the window, live: a plain pointer, nothing of Qt's shared with the
  // request's thread.
  MainWindow *self = this;
  StartForBox(session, tr("Following the print server..."),
              [old, self](const protocol::BoxRequest &request) {
                // The follow runs here, on the request's own thread: its questions
                // go to the window and it waits for their answers; Cancel or the
                // window closing ends every wait.
                AddressFollowServices s;
                // request.Confirm asks the question on the window and blocks this thread for the
                // answer.
                s.confirm = [&request](const QString &question) { return request.Confirm(question); };
                s.tell = [&request](const QString &text) {
                  // onWindow runs the message box on the window thread, since the follow itself
                  // runs on the request's thread.
                  request.onWindow([text] { util::MSGDLG(util::kMsgInfo, QString(), text); });
                };
                s.progress = [&request](const QString &text) { request.Say(text); };
                // The follow keeps going only until Cancel is pressed or the window closes.
                s.carryOn = [&request] { return !request.cancel.Cancelled(); };
                s.cancel = &request.cancel;
                s.askSerial = [&request](const QString &address) {
                  return links::AskBoxSerial(address, {.cancel = &request.cancel});
                };
                s.reboot = [&request] { return protocol::system_reboot(request.session).Sent(); };
                s.connectTo = [&request, self](const QString &address) {
                  // Unlike UseChosenConnection, this only switches the link to the new address;
                  // the pages are neither cleared nor read again.
                  request.onWindow([self, address] { self->ConnectTo(LinkKind::Network, address); });
                };
                FollowAddressChange(old, s);
              },
              {});
}

void MainWindow::AfterSave(const std::shared_ptr<protocol::BoxSession> &session, const settings::SaveOutcome &outcome) {
  TellFor(session, outcome.notices);
  // The follow starts only when the box accepted the new address, and it starts after the notices
  // have been told.
  if (outcome.saved) AfterAddressSaved(session);
}

void MainWindow::SaveAddresses(Interface iface, const QString &progressText,
                               settings::SaveOutcome (*send)(const protocol::BoxRequest &,
                                                             const settings::AddressSettings &)) {
  if (!CheckConnection()) return;
  // The values are read from the page at click time and copied into the work, so edits made while
  // it runs are not sent.
  const settings::AddressSettings addresses = pages_->AddressesShown(iface);
  if (const auto refusal = settings::CheckAddresses(addresses)) {
    settings::Tell({*refusal});
    return;
  }
  const auto session = CurrentSession();
  const auto outcome = std::make_shared<settings::SaveOutcome>();
  StartForBox(
      session, progressText,
      [addresses, outcome, send](const protocol::BoxRequest &request) { *outcome = send(request, addresses); },
      [this, session, outcome] { AfterSave(session, *outcome); });
}

void MainWindow::onSaveEth0Clicked() { SaveAddresses(Interface::Eth0, settings::SendingText(), &settings::SendEth0); }

// ETH1 saves without the progress window, as it always has.
void MainWindow::onSaveEth1Clicked() { SaveAddresses(Interface::Eth1, QString(), &settings::SendEth1); }

// The address is validated first. StartFree runs the ping without any box session, keyed by the
// button's object name, so that button stays disabled only while its own check runs.
void MainWindow::CheckAddress(Interface iface, const QString &address, const QPushButton *button) {
  if (const auto refusal = settings::CheckPingAddress(address)) {
    settings::Tell({*refusal});
    return;
  }
  // answered stays false when the work does not reach its assignment.
  const auto answered = std::make_shared<bool>(false);
  requests_->StartFree(
      button->objectName(), QString(),
      [address, answered](const platform::Cancellation &) { *answered = settings::PingAnswered(address); },
      [iface, address, answered] { settings::Tell(settings::AddressInUseAnswer(iface, address, *answered)); });
}

void MainWindow::onCheckEth0Clicked() {
  CheckAddress(Interface::Eth0, pages_->AddressesShown(Interface::Eth0).ip, controls_.eth0.check);
}

void MainWindow::onCheckEth1Clicked() {
  CheckAddress(Interface::Eth1, pages_->AddressesShown(Interface::Eth1).ip, controls_.eth1.check);
}

void MainWindow::onCheckWlanClicked() {
  CheckAddress(Interface::Wlan, pages_->WlanShown().addresses.ip, controls_.wlan.check);
}

void MainWindow::onPingEth0Clicked() {
  // The console is opened on this computer for the shown address, and any notice about opening it
  // is told.
  settings::Tell(settings::OpenPingConsole(pages_->AddressesShown(Interface::Eth0).ip));
}

void MainWindow::onPingEth1Clicked() {
  settings::Tell(settings::OpenPingConsole(pages_->AddressesShown(Interface::Eth1).ip));
}

void MainWindow::onPingWlanClicked() { settings::Tell(settings::OpenPingConsole(pages_->WlanShown().addresses.ip)); }

void MainWindow::onRestartWifiClicked() {
  util::IfConfirmed(this, settings::RestartWifiQuestion(),
                    [this] { util::RunGuarded([this] { RestartWifiConfirmed(); }); });
}

void MainWindow::RestartWifiConfirmed() {
  // As with reboot, the connection is checked only after the confirmation.
  if (!CheckConnection()) return;
  const auto session = CurrentSession();
  const auto notices = std::make_shared<settings::Notices>();
  StartForBox(
      session, settings::SendingText(),
      [notices](const protocol::BoxRequest &request) { *notices = settings::SendRestartWifi(request); },
      [this, session, notices] { TellFor(session, *notices); });
}

void MainWindow::OfferEarlierTool() {
  const QString url = settings::LegacyToolDownloadUrl();
  // When no download address is set, the tool is only named in a warning.
  if (url.isEmpty()) {
    // Nowhere to download it from: name the tool and offer nothing.
    util::MSGDLG(util::kMsgWarning, QString(), settings::EarlierToolText());
    return;
  }
  // The browser opens only after the user agrees.
  util::IfConfirmed(this, settings::EarlierToolQuestion(), [url] { platform::Shell().OpenUrl(QUrl(url)); });
}

void MainWindow::onScanWifiClicked() {
  // The version check comes before the connection check, so an old box is pointed to the earlier
  // tool even when it is not reachable.
  if (settings::NeedsEarlierTool(pages_->VersionShown())) {
    OfferEarlierTool();
    return;
  }
  if (!CheckConnection()) return;
  const auto session = CurrentSession();
  const auto scan = std::make_shared<settings::ScanOutcome>();
  StartForBox(
      session, settings::ScanningText(),
      [scan](const protocol::BoxRequest &request) { *scan = settings::SendScan(request); },
      [this, session, scan] {
        // The networks belong to the box that scanned them; a failed scan
        // leaves the list with those found before.
        if (session == session_) {
          // Only a scan that returned networks replaces the list. A failed scan keeps the earlier
          // list, which is still shown again.
          if (scan->networks) scannedNetworks = *scan->networks;
          QStringList names;
          for (const settings::WlanNetwork &n : scannedNetworks) names.append(n.name);
          pages_->ShowNetworks(names);
        }
        settings::Tell(scan->notices);
      });
}

void MainWindow::onSaveWifiClicked() {
  const settings::WlanSettings values = pages_->WlanShown();
  // The choice is checked against the networks of the last scan before any connection check. On
  // refusal nothing is sent.
  const settings::WifiChoice choice = settings::CheckWifiSettings(scannedNetworks, values);
  if (!choice.network) {
    settings::Tell(choice.refusal);
    return;
  }
  if (!CheckConnection()) return;
  const auto session = CurrentSession();
  const auto outcome = std::make_shared<settings::SaveOutcome>();
  // The chosen network is copied out so the work holds its own value off the window thread.
  const settings::WlanNetwork network = *choice.network;
  StartForBox(
      session, QString(),
      [network, values, outcome](const protocol::BoxRequest &request) {
        *outcome = settings::SendWifi(request, network, values);
      },
      [this, session, outcome] { AfterSave(session, *outcome); });
}

void MainWindow::onFleetClicked() {
  // The fleet window is created once and kept. Its callback builds the heard list again on every
  // refresh.
  if (!fleetWindow_) {
    fleetWindow_ = new FleetWindow(this, [this] {
      // The boxes the directory has heard, with when each was last heard.
      std::vector<fleet::HeardBox> heard;
      const QDateTime now = QDateTime::currentDateTimeUtc();
      const auto steadyNow = discovery::BoxDirectory::Clock::now();
      for (const discovery::HeardBox *box : boxes_->InOrder()) {
        // The directory keeps steady-clock times, which are converted to wall time here. Example:
        // a box silent for 3,000 ms gets now minus 3 s in UTC.
        const auto silentMs = std::chrono::duration_cast<std::chrono::milliseconds>(steadyNow - box->lastHeard);
        heard.push_back({box->address, box->announced.name.value_or(QString()), now.addMSecs(-silentMs.count())});
      }
      return heard;
    });
  }
  // A hidden or covered fleet window is shown again, brought to the front and given focus.
  fleetWindow_->show();
  fleetWindow_->raise();
  fleetWindow_->activateWindow();
}

void MainWindow::onAdvancedClicked() {
  settings::OpenAdvancedSettings(
      this, {[this] { return CheckConnection(); }, [this]() -> protocol::BoxSession & { return Session(); },
             [this](std::function<void(const protocol::BoxRequest &)> work, std::function<void()> done) {
               StartForBox(CurrentSession(), QString(), std::move(work), std::move(done));
             }});
}

// --- page navigation --------------------------------------------------------

SectionSpan MainWindow::Span(const char *section) const {
  // The layout is activated first so that y and height reflect the current layout before they are
  // read.
  page->layout()->activate();
  const QWidget *w = page->findChild<QWidget *>(QString::fromLatin1(section));
  // top is the y position in the page that ScrollToSection scrolls to; the flag says whether the
  // section is shown.
  return SectionSpan{w->y(), w->height(), !w->isHidden()};
}

void MainWindow::SetActiveButton(PageButton b) {
  // None keeps the previous button active.
  if (b == PageButton::None) return;
  activeButton_ = b;
  for (int i = 0; i < 4; ++i) pageButtons_[size_t(i)]->SetActive(i == int(b));
}

void MainWindow::ScrollToSection(const char *section) {
  // A null section scrolls to the top, which is where the System page starts.
  pageScroll->verticalScrollBar()->setValue(section ? Span(section).top : 0);
}

void MainWindow::onSystemPageClicked() {
  SetActiveButton(PageButton::System);
  ScrollToSection(nullptr);
}
void MainWindow::onEthPageClicked() {
  SetActiveButton(PageButton::Eth);
  ScrollToSection("pnl_eth_conf");
}
void MainWindow::onWifiPageClicked() {
  SetActiveButton(PageButton::Wifi);
  ScrollToSection("pnl_wlan_conf");
}
void MainWindow::onInstallPageClicked() {
  SetActiveButton(PageButton::Install);
  ScrollToSection("pnl_install");
}

void MainWindow::ScrollByWheel(int deltaY) {
  QScrollBar *bar = pageScroll->verticalScrollBar();
  // Each wheel event moves one single step, whatever its delta. A negative delta, scrolling down,
  // adds one step.
  bar->triggerAction(deltaY < 0 ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);
  const int p = bar->value();
  // The active button follows the new position compared with the three section spans. Panel 3
  // shows the position.
  SetActiveButton(ActiveButtonForScroll(p, Span("pnl_eth_conf"), Span("pnl_wlan_conf"), Span("pnl_install")));
  SetPanelText(3, QString::number(p));
}

void MainWindow::OnPageScrollResized() {
  // The page and its strip move to the left offset for the new width. The container is at least
  // 800 wide, and the scroll goes back to the top.
  const int left = PageLeftForWidth(width());
  pageContainer_->resize(std::max(width(), 800), page->height());
  page->move(left, 0);
  pageStrip_->move(left, 0);
  pageScroll->verticalScrollBar()->setValue(0);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *e) {
  // Wheel events on any widget of this window are consumed, so child widgets such as combo boxes
  // never scroll or change by the wheel.
  if (e->type() == QEvent::Wheel && watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == this) {
    const int dy = static_cast<QWheelEvent *>(e)->angleDelta().y();
    util::RunGuarded([this, dy] { ScrollByWheel(dy); });
    return true;
  }
  // Resize events are handled and then still passed on to the base filter.
  if (watched == pageScroll && e->type() == QEvent::Resize) util::RunGuarded([this] { OnPageScrollResized(); });
  return QMainWindow::eventFilter(watched, e);
}

}  // namespace app
