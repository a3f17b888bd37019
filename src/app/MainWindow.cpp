#include "MainWindow.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QScrollBar>
#include <QShortcut>
#include <QShowEvent>
#include <QWheelEvent>
#include <algorithm>

#include "AddressFollow.h"
#include "AppLinks.h"
#include "ClickPanel.h"
#include "FleetWindow.h"
#include "discovery/BoxDirectory.h"
#include "discovery/DiscoveryListener.h"
#include "discovery/ui/ConnectDialog.h"
#include "install/ui/InstallWizard.h"
#include "links/net/BoxSerial.h"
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
#include "util/OffThread.h"
#include "util/SafeSlot.h"
#include "util/ui/DialogPlacement.h"

namespace app {

using protocol::LinkKind;
using settings::Interface;
using util::Safe;

namespace {

bool Confirmed(const QString &question) {
  return util::MSGDLG(util::kMsgConfirm, QString(), question) == util::kMsgResultOk;
}

}  // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), boxes_(std::make_unique<discovery::BoxDirectory>()) {
  BuildLayout();
  util::CentreOnScreen(this);
  pages_ = std::make_unique<settings::SettingsPageWidgets>(this, [this] { page->layout()->activate(); });

  firstConnectTimer = new QTimer(this);
  firstConnectTimer->setInterval(500);
  connect(firstConnectTimer, &QTimer::timeout, this, Safe(this, &MainWindow::onFirstConnectTimer));
  firstConnectTimer->start();

  usbPollTimer = new QTimer(this);
  usbPollTimer->setInterval(1000);
  connect(usbPollTimer, &QTimer::timeout, this, Safe(this, &MainWindow::onUsbPollTimer));

  connect(pageButtons_[0], &ClickPanel::clicked, this, Safe(this, &MainWindow::onSystemPageClicked));
  connect(pageButtons_[1], &ClickPanel::clicked, this, Safe(this, &MainWindow::onEthPageClicked));
  connect(pageButtons_[2], &ClickPanel::clicked, this, Safe(this, &MainWindow::onWifiPageClicked));
  connect(pageButtons_[3], &ClickPanel::clicked, this, Safe(this, &MainWindow::onInstallPageClicked));
  // The buttons by the names tests and translations know them by.
  const struct {
    const char *name;
    void (MainWindow::*handler)();
  } buttons[] = {{"btn_connect", &MainWindow::onConnectClicked}, {"btn_refresh", &MainWindow::onRefreshClicked},
                 {"btn3", &MainWindow::onInstallPrinterClicked}, {"btn2", &MainWindow::onSaveSystemClicked},
                 {"btn6", &MainWindow::onRebootClicked},         {"btn21", &MainWindow::onSaveEth0Clicked},
                 {"btn211", &MainWindow::onSaveEth1Clicked},     {"btn33", &MainWindow::onCheckEth0Clicked},
                 {"btn331", &MainWindow::onCheckEth1Clicked},    {"btn3311", &MainWindow::onCheckWlanClicked},
                 {"btn4", &MainWindow::onPingEth0Clicked},       {"btn41", &MainWindow::onPingEth1Clicked},
                 {"btn42", &MainWindow::onPingWlanClicked},      {"btn1", &MainWindow::onScanWifiClicked},
                 {"btn2111", &MainWindow::onSaveWifiClicked},    {"btn32", &MainWindow::onRestartWifiClicked},
                 {"btn7", &MainWindow::onAdvancedClicked},       {"btn_fleet", &MainWindow::onFleetClicked}};
  for (const auto &b : buttons)
    connect(findChild<QPushButton *>(QString::fromLatin1(b.name)), &QPushButton::clicked, this, Safe(this, b.handler));
  pageContext_ = std::make_unique<settings::PageContext>(settings::PageContext{
      [this] { return CheckConnection(); }, [this]() -> protocol::BoxSession & { return Session(); }, WorkRunner(),
      ProgressTextSetter(), &util::RunOffThread});
  // The Advanced button stays hidden for ordinary users; administrators
  // reach the same window with this shortcut.
  auto *advanced = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+A")), this);
  connect(advanced, &QShortcut::activated, this, Safe(this, &MainWindow::onAdvancedClicked));
  auto *fleetKey = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+F")), this);
  connect(fleetKey, &QShortcut::activated, this, Safe(this, &MainWindow::onFleetClicked));
  pageScroll->installEventFilter(this);
  qApp->installEventFilter(this);

  util::RunGuarded([this] { StartUp(); });
}

MainWindow::~MainWindow() { qApp->removeEventFilter(this); }

void MainWindow::StartUp() {
  links_ = std::make_unique<AppLinks>();
  linkKind_ = LinkKind::Usb;
  session_ = links_->Open(LinkKind::Usb, QString());
  findChild<QPlainTextEdit *>(QStringLiteral("mmo_local_info"))
      ->setPlainText(platform::LocalIPv4Addresses().join(QLatin1Char('\n')));
  scannedNetworks.clear();
  boxes_->Clear();
  listener_ = std::make_unique<discovery::DiscoveryListener>(*boxes_);
  try {
    listener_->Activate();
  } catch (const std::exception &e) {
    // The tool still works by typed address, USB and Internet.
    util::MSGDLG(util::kMsgInfo, QString(), QString::fromUtf8(e.what()));
  }
}

void MainWindow::showEvent(QShowEvent *e) {
  QMainWindow::showEvent(e);
  if (!usbPollTimer->isActive()) usbPollTimer->start();
}

QString MainWindow::PanelText(int panel) const { return panels_.at(size_t(panel))->text(); }

void MainWindow::SetPanelText(int panel, const QString &text) { panels_.at(size_t(panel))->setText(text); }

bool MainWindow::UsbPresent() const { return links_ && links_->UsbPresent(); }

void MainWindow::ConnectTo(LinkKind kind, const QString &target) {
  linkKind_ = kind;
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
  session_ = links_->Open(kind, target_);
}

protocol::BoxSession &MainWindow::Session() {
  if (!session_ || session_->Kind() != linkKind_) session_ = links_->Open(linkKind_, target_);
  return *session_;
}

bool MainWindow::CheckConnection() {
  QString warning;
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

void MainWindow::RunWithProgress(const QString &text, WorkProc work) {
  ProgressWindow window(this);
  progress = &window;
  struct Reset {
    MainWindow *w;
    ~Reset() { w->progress = nullptr; }
  } reset{this};
  window.SetOperation(text);
  window.work = std::move(work);
  window.exec();
}

void MainWindow::onFirstConnectTimer() {
  firstConnectTimer->stop();
  findChild<QPushButton *>(QStringLiteral("btn_connect"))->click();
}

void MainWindow::onUsbPollTimer() {
  if (!links_) return;
  const links::UsbLink::Presence presence = links_->PollUsb();
  SetPanelText(0, presence.status);
  if (!presence.problem.isEmpty()) util::ReportError(util::AppError(presence.problem));
}

void MainWindow::onConnectClicked() {
  discovery::ConnectDialog dlg(
      this, [this] { return UsbPresent(); }, boxes_.get());
  dlg.ShowMethod(linkKind_);
  const bool accepted = dlg.exec() == QDialog::Accepted;
  // Close means USB, whatever page was shown.
  const LinkKind kind = accepted ? dlg.ChosenMethod() : LinkKind::Usb;
  const QString target = kind == LinkKind::Usb ? target_ : dlg.ChosenTarget();
  const bool sameBox = kind == linkKind_ && target == target_;
  ConnectTo(kind, target);
  // What the pages show belongs to the box they were read from.
  if (!sameBox) ClearBoxValues();
  findChild<QPushButton *>(QStringLiteral("btn_refresh"))->click();
}

void MainWindow::ClearBoxValues() {
  pages_->ShowStatus(settings::SystemStatus::Blank());
  pages_->ShowAddresses(Interface::Eth0, settings::BlankAddresses());
  pages_->ShowAddresses(Interface::Eth1, settings::BlankAddresses());
  pages_->ShowWlanAddresses(settings::BlankAddresses());
}

std::function<void(const QString &, std::function<void()>)> MainWindow::WorkRunner() {
  return [this](const QString &text, std::function<void()> work) { RunWithProgress(text, std::move(work)); };
}

std::function<void(const QString &)> MainWindow::ProgressTextSetter() {
  return [this](const QString &text) {
    if (progress) progress->SetOperation(text);
  };
}

void MainWindow::onRefreshClicked() {
  if (!CheckConnection()) return;
  RefreshFrom(Session());
}

bool MainWindow::RefreshFrom(protocol::BoxSession &session) {
  protocol::Reply failed{protocol::Outcome::Ok, {}, {}};
  RunWithProgress(tr("Querying..."), [this, &session, &failed] {
    using protocol::Outcome;
    protocol::Reply reply = protocol::get_system_info(session);
    // A box busy with something else may miss one request; one that cannot
    // be reached will not be reached a moment later either.
    if (!reply.Ok() && reply.outcome != Outcome::NotConnected && reply.outcome != Outcome::Busy)
      reply = protocol::get_system_info(session);
    if (!reply.Ok()) {
      failed = reply;
      return;
    }
    settings::ReadAndShow<settings::SystemStatus>(
        reply.Text(), &settings::ReadSystemStatus,
        [this](const settings::SystemStatus &status) { pages_->ShowStatus(status); });
    reply = protocol::get_network_info(session);
    if (!reply.Ok()) {
      failed = reply;
      return;
    }
    settings::ReadAndShow<settings::NetworkSettings>(reply.Text(), &settings::ReadNetworkSettings,
                                                     [this](const settings::NetworkSettings &network) {
                                                       if (network.eth0)
                                                         pages_->ShowAddresses(Interface::Eth0, *network.eth0);
                                                       if (network.eth1)
                                                         pages_->ShowAddresses(Interface::Eth1, *network.eth1);
                                                       if (network.wlan) pages_->ShowWlanAddresses(*network.wlan);
                                                     });
  });
  settings::TellFailure(failed);
  return failed.Ok();
}

void MainWindow::onInstallPrinterClicked() {
  // The wizard lists only boxes that announce themselves while it is open.
  boxes_->Clear();
  install::InstallWizard wizard(
      this, {boxes_.get(), [this](const QString &address) { OnWizardAddress(address); }, WorkRunner(),
             ProgressTextSetter(), [](const QUrl &url) { return platform::Shell().OpenUrl(url); }});
  wizard.exec();
}

void MainWindow::OnWizardAddress(const QString &address) {
  if (linkKind_ != LinkKind::Network) {
    SetPanelText(1, address);
    return;
  }
  if (address == target_) return;
  ConnectTo(LinkKind::Network, address);
  ClearBoxValues();
}

// --- settings pages ---------------------------------------------------------

void MainWindow::onSaveSystemClicked() {
  settings::Tell(settings::SaveSystemSettings(*pageContext_, pages_->SystemShown()));
}

void MainWindow::onRebootClicked() {
  if (!Confirmed(settings::RebootQuestion())) return;
  settings::Tell(settings::RebootBox(*pageContext_));
}

void MainWindow::AfterAddressSaved() {
  // Over USB or the broker the tool reaches the box whatever its address.
  if (linkKind_ != LinkKind::Network) return;
  const QString old = target_;
  if (!util::IsLegalIP(old)) return;
  AddressFollowServices s;
  s.confirm = Confirmed;
  s.tell = [](const QString &text) { util::MSGDLG(util::kMsgInfo, QString(), text); };
  s.progress = ProgressTextSetter();
  s.carryOn = [] {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return true;
  };
  s.askSerial = [](const QString &address) {
    links::SerialProbe serial;
    util::RunOffThread([&] { serial = links::AskBoxSerial(address); });
    return serial;
  };
  s.reboot = [this] { return protocol::system_reboot(Session()).Sent(); };
  s.connectTo = [this](const QString &address) { ConnectTo(LinkKind::Network, address); };
  WorkRunner()(tr("Following the print server..."), [&] { FollowAddressChange(old, s); });
}

void MainWindow::AfterSave(const settings::SaveOutcome &outcome) {
  settings::Tell(outcome.notices);
  if (outcome.saved) AfterAddressSaved();
}

void MainWindow::onSaveEth0Clicked() {
  AfterSave(settings::SaveEth0(*pageContext_, pages_->AddressesShown(Interface::Eth0)));
}

void MainWindow::onSaveEth1Clicked() {
  AfterSave(settings::SaveEth1(*pageContext_, pages_->AddressesShown(Interface::Eth1)));
}

void MainWindow::onCheckEth0Clicked() {
  settings::Tell(
      settings::CheckAddressInUse(*pageContext_, Interface::Eth0, pages_->AddressesShown(Interface::Eth0).ip));
}

void MainWindow::onCheckEth1Clicked() {
  settings::Tell(
      settings::CheckAddressInUse(*pageContext_, Interface::Eth1, pages_->AddressesShown(Interface::Eth1).ip));
}

void MainWindow::onCheckWlanClicked() {
  settings::Tell(settings::CheckAddressInUse(*pageContext_, Interface::Wlan, pages_->WlanShown().addresses.ip));
}

void MainWindow::onPingEth0Clicked() {
  settings::Tell(settings::OpenPingConsole(pages_->AddressesShown(Interface::Eth0).ip));
}

void MainWindow::onPingEth1Clicked() {
  settings::Tell(settings::OpenPingConsole(pages_->AddressesShown(Interface::Eth1).ip));
}

void MainWindow::onPingWlanClicked() { settings::Tell(settings::OpenPingConsole(pages_->WlanShown().addresses.ip)); }

void MainWindow::onRestartWifiClicked() {
  if (!Confirmed(settings::RestartWifiQuestion())) return;
  settings::Tell(settings::RestartWifi(*pageContext_));
}

void MainWindow::OfferEarlierTool() {
  const QString url = settings::LegacyToolDownloadUrl();
  if (url.isEmpty()) {
    // Nowhere to download it from: name the tool and offer nothing.
    util::MSGDLG(util::kMsgWarning, QString(), settings::EarlierToolText());
    return;
  }
  if (Confirmed(settings::EarlierToolQuestion())) platform::Shell().OpenUrl(QUrl(url));
}

void MainWindow::onScanWifiClicked() {
  if (settings::NeedsEarlierTool(pages_->VersionShown())) {
    OfferEarlierTool();
    return;
  }
  const settings::ScanOutcome scan = settings::ScanWifi(*pageContext_);
  if (scan.networks) scannedNetworks = *scan.networks;
  settings::Tell(scan.notices);
  if (!scan.ran) return;
  QStringList names;
  for (const settings::WlanNetwork &n : scannedNetworks) names.append(n.name);
  pages_->ShowNetworks(names);
}

void MainWindow::onSaveWifiClicked() {
  AfterSave(settings::SaveWifi(*pageContext_, scannedNetworks, pages_->WlanShown()));
}

void MainWindow::onFleetClicked() {
  if (!fleetWindow_) {
    fleetWindow_ = new FleetWindow(this, [this] {
      // The boxes the directory has heard, with when each was last heard.
      std::vector<fleet::HeardBox> heard;
      const QDateTime now = QDateTime::currentDateTimeUtc();
      const auto steadyNow = discovery::BoxDirectory::Clock::now();
      for (const discovery::HeardBox *box : boxes_->InOrder()) {
        const auto silentMs = std::chrono::duration_cast<std::chrono::milliseconds>(steadyNow - box->lastHeard);
        heard.push_back({box->address, box->announced.name.value_or(QString()), now.addMSecs(-silentMs.count())});
      }
      return heard;
    });
  }
  fleetWindow_->show();
  fleetWindow_->raise();
  fleetWindow_->activateWindow();
}

void MainWindow::onAdvancedClicked() {
  settings::OpenAdvancedSettings(
      this, {[this] { return CheckConnection(); }, [this]() -> protocol::BoxSession & { return Session(); }});
}

// --- page navigation --------------------------------------------------------

SectionSpan MainWindow::Span(const char *section) const {
  page->layout()->activate();
  const QWidget *w = page->findChild<QWidget *>(QString::fromLatin1(section));
  return SectionSpan{w->y(), w->height(), !w->isHidden()};
}

void MainWindow::SetActiveButton(PageButton b) {
  if (b == PageButton::None) return;
  activeButton_ = b;
  for (int i = 0; i < 4; ++i) pageButtons_[size_t(i)]->SetActive(i == int(b));
}

void MainWindow::ScrollToSection(const char *section) {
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
  bar->triggerAction(deltaY < 0 ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);
  const int p = bar->value();
  SetActiveButton(ActiveButtonForScroll(p, Span("pnl_eth_conf"), Span("pnl_wlan_conf"), Span("pnl_install")));
  SetPanelText(3, QString::number(p));
}

void MainWindow::OnPageScrollResized() {
  const int left = PageLeftForWidth(width());
  pageContainer_->resize(std::max(width(), 800), page->height());
  page->move(left, 0);
  pageStrip_->move(left, 0);
  pageScroll->verticalScrollBar()->setValue(0);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *e) {
  if (e->type() == QEvent::Wheel && watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == this) {
    const int dy = static_cast<QWheelEvent *>(e)->angleDelta().y();
    util::RunGuarded([this, dy] { ScrollByWheel(dy); });
    return true;
  }
  if (watched == pageScroll && e->type() == QEvent::Resize) util::RunGuarded([this] { OnPageScrollResized(); });
  return QMainWindow::eventFilter(watched, e);
}

}  // namespace app
