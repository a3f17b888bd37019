#include "MainWindow.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QScrollBar>
#include <QShortcut>
#include <QShowEvent>
#include <QWheelEvent>
#include <algorithm>
#include <optional>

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
#include "settings/NetworkReader.h"
#include "settings/PageClear.h"
#include "settings/ReplyFailure.h"
#include "settings/SysInfoReader.h"
#include "settings/ui/AdminWindow.h"
#include "util/DialogPlacement.h"
#include "util/ErrorReport.h"
#include "util/Helpers.h"
#include "util/MsgDlg.h"
#include "util/OffThread.h"
#include "util/SafeSlot.h"

namespace app {

using util::Safe;

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), boxes_(std::make_unique<discovery::BoxDirectory>()) {
  BuildLayout();
  util::CentreOnScreen(this);
  view_ = std::make_unique<settings::WidgetPageView>(
      this, settings::WidgetPageView::Missing::Error,
      [this] { pnl_main->layout()->activate(); });

  tmr1 = new QTimer(this);
  tmr1->setInterval(500);
  connect(tmr1, &QTimer::timeout, this, Safe(this, &MainWindow::tmr1Timer));
  tmr1->start();

  tmr_usb = new QTimer(this);
  tmr_usb->setInterval(1000);
  connect(tmr_usb, &QTimer::timeout, this,
          Safe(this, &MainWindow::tmr_usbTimer));

  const auto button = [this](const char *name) {
    return findChild<QPushButton *>(QString::fromLatin1(name));
  };
  connect(button("btn_connect"), &QPushButton::clicked, this,
          Safe(this, &MainWindow::btn_connectClick));
  connect(button("btn_refresh"), &QPushButton::clicked, this,
          Safe(this, &MainWindow::btn_refreshClick));
  connect(button("btn3"), &QPushButton::clicked, this,
          Safe(this, &MainWindow::btn3Click));
  connect(pageButtons_[0], &ClickPanel::clicked, this,
          Safe(this, &MainWindow::pnl_sysClick));
  connect(pageButtons_[1], &ClickPanel::clicked, this,
          Safe(this, &MainWindow::pnl_ethClick));
  connect(pageButtons_[2], &ClickPanel::clicked, this,
          Safe(this, &MainWindow::pnl_wifiClick));
  connect(pageButtons_[3], &ClickPanel::clicked, this,
          Safe(this, &MainWindow::pnl_rstClick));
  const struct {
    const char *name;
    void (MainWindow::*handler)();
  } settingsButtons[] = {{"btn2", &MainWindow::btn2Click},
                         {"btn6", &MainWindow::btn6Click},
                         {"btn21", &MainWindow::btn21Click},
                         {"btn211", &MainWindow::btn211Click},
                         {"btn33", &MainWindow::btn33Click},
                         {"btn331", &MainWindow::btn331Click},
                         {"btn3311", &MainWindow::btn3311Click},
                         {"btn4", &MainWindow::btn4Click},
                         {"btn41", &MainWindow::btn41Click},
                         {"btn42", &MainWindow::btn42Click},
                         {"btn1", &MainWindow::btn1Click},
                         {"btn2111", &MainWindow::btn2111Click},
                         {"btn32", &MainWindow::btn32Click},
                         {"btn7", &MainWindow::btn7Click}};
  for (const auto &b : settingsButtons)
    connect(button(b.name), &QPushButton::clicked, this, Safe(this, b.handler));
  page_ = std::make_unique<settings::PageContext>(settings::PageContext{
      View(), [this] { return Check_Connect_Type(); },
      [this]() -> protocol::BoxSession & { return Session(); }, WorkRunner(),
      ProgressTextSetter(), [this] { AfterAddressSaved(); },
      &util::RunOffThread});
  // The Advanced button stays hidden for ordinary users; administrators
  // reach the same window with this shortcut.
  auto *advanced =
      new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+A")), this);
  connect(advanced, &QShortcut::activated, this,
          Safe(this, &MainWindow::btn7Click));
  connect(button("btn_fleet"), &QPushButton::clicked, this,
          Safe(this, &MainWindow::onFleetClicked));
  auto *fleetKey =
      new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+F")), this);
  connect(fleetKey, &QShortcut::activated, this,
          Safe(this, &MainWindow::onFleetClicked));
  scrlbx_main->installEventFilter(this);
  qApp->installEventFilter(this);

  util::RunGuarded([this] { FormCreate(); });
}

MainWindow::~MainWindow() { qApp->removeEventFilter(this); }

void MainWindow::FormCreate() {
  links_ = std::make_unique<AppLinks>();
  conntype = 0;
  session_ = links_->Open(protocol::LinkKind::Usb, QString());
  findChild<QPlainTextEdit *>(QStringLiteral("mmo_local_info"))
      ->setPlainText(platform::LocalIPv4Addresses().join(QLatin1Char('\n')));
  for (auto &list : APList)
    list.clear();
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
  if (!tmr_usb->isActive())
    tmr_usb->start();
}

QString MainWindow::PanelText(int panel) const {
  return panels_.at(size_t(panel))->text();
}

void MainWindow::SetPanelText(int panel, const QString &text) {
  panels_.at(size_t(panel))->setText(text);
}

bool MainWindow::UsbPresent() const { return links_ && links_->UsbPresent(); }

namespace {
protocol::LinkKind KindOf(int type) {
  if (type == 0)
    return protocol::LinkKind::Usb;
  if (type == 1)
    return protocol::LinkKind::Network;
  return protocol::LinkKind::Internet;
}
} // namespace

void MainWindow::ConnectTo(int type, const QString &target) {
  conntype = type;
  target_ = type == 0 ? QString() : target;
  if (type != 0)
    SetPanelText(1, target_);
  const QString kNames[3] = {tr("USB"), tr("Network"), tr("Internet")};
  SetPanelText(2, kNames[std::clamp(type, 0, 2)]);
  session_ = links_->Open(KindOf(type), target_);
}

protocol::BoxSession &MainWindow::Session() {
  if (!session_ || session_->Kind() != KindOf(conntype))
    session_ = links_->Open(KindOf(conntype), target_);
  return *session_;
}

bool MainWindow::Check_Connect_Type() {
  QString warning;
  if (conntype == 0 && !UsbPresent())
    warning = tr(
        "USB is not connected or not recognized, please check and try again");
  else if (conntype == 1 && target_.isEmpty())
    warning = tr("The IP address is not set, please reconnect Select the "
                 "network connection, and select or enter the IP "
                 "address");
  else if (conntype == 2 && target_.isEmpty())
    warning = tr("Device ID not set, please re-enter");
  if (warning.isEmpty())
    return true;
  util::MSGDLG(util::kMsgWarning, QString(), warning);
  return false;
}

void MainWindow::dowork(QObject * /*sender*/, const QString &opName,
                        bool /*canCancel*/, TWorkProc proc) {
  ProgressWindow form(this);
  WaitForm = &form;
  struct Reset {
    MainWindow *w;
    ~Reset() { w->WaitForm = nullptr; }
  } reset{this};
  form.SetOperation(opName);
  form.FProc = std::move(proc);
  form.exec();
}

void MainWindow::tmr1Timer() {
  tmr1->stop();
  findChild<QPushButton *>(QStringLiteral("btn_connect"))->click();
}

void MainWindow::tmr_usbTimer() {
  if (!links_)
    return;
  const links::UsbLink::Presence presence = links_->PollUsb();
  SetPanelText(0, presence.status);
  if (!presence.problem.isEmpty())
    util::ReportError(util::AppError(presence.problem));
}

void MainWindow::btn_connectClick() {
  discovery::ConnectDialog dlg(
      this, [this] { return UsbPresent(); }, boxes_.get());
  if (conntype == 2)
    dlg.OpenOnInternetPage();
  else
    dlg.pgc1->setCurrentIndex(conntype == 1 ? 1 : 0);
  const int result = dlg.exec();
  const int type = result == QDialog::Accepted ? dlg.pgc1->currentIndex() : 0;
  const QString target = type == 1   ? dlg.cbb_ip->currentText()
                         : type == 2 ? dlg.edt_mqtt_id->text()
                                     : target_;
  const bool sameBox = type == conntype && target == target_;
  ConnectTo(type, target);
  // What the pages show belongs to the box they were read from.
  if (!sameBox)
    settings::ClearBoxValues(View());
  findChild<QPushButton *>(QStringLiteral("btn_refresh"))->click();
}

std::function<void(const QString &, std::function<void()>)>
MainWindow::WorkRunner() {
  return [this](const QString &text, std::function<void()> work) {
    dowork(nullptr, text, true, std::move(work));
  };
}

std::function<void(const QString &)> MainWindow::ProgressTextSetter() {
  return [this](const QString &text) {
    if (WaitForm)
      WaitForm->SetOperation(text);
  };
}

void MainWindow::btn_refreshClick() {
  if (!Check_Connect_Type())
    return;
  RefreshFrom(Session());
}

bool MainWindow::RefreshFrom(protocol::BoxSession &session) {
  protocol::Reply failed{protocol::Outcome::Ok, {}, {}};
  dowork(nullptr, tr("Querying..."), true, [this, &session, &failed] {
    using protocol::Outcome;
    protocol::Reply reply = protocol::get_system_info(session);
    // A box busy with something else may miss one request; one that cannot
    // be reached will not be reached a moment later either.
    if (!reply.Ok() && reply.outcome != Outcome::NotConnected &&
        reply.outcome != Outcome::Busy)
      reply = protocol::get_system_info(session);
    if (!reply.Ok()) {
      failed = reply;
      return;
    }
    settings::Set_SysInfo_Value(reply.Text(), View());
    reply = protocol::get_network_info(session);
    if (!reply.Ok()) {
      failed = reply;
      return;
    }
    settings::Set_Network_Value(reply.Text(), View());
  });
  settings::TellFailure(failed);
  return failed.Ok();
}

void MainWindow::btn3Click() {
  // The wizard lists only boxes that announce themselves while it is open.
  boxes_->Clear();
  install::InstallWizard wizard(
      this, {boxes_.get(),
             [this](const QString &address) { OnWizardAddress(address); },
             WorkRunner(), ProgressTextSetter(),
             [](const QUrl &url) { return platform::Shell().OpenUrl(url); }});
  wizard.exec();
}

void MainWindow::OnWizardAddress(const QString &address) {
  if (conntype != 1) {
    SetPanelText(1, address);
    return;
  }
  if (address == target_)
    return;
  ConnectTo(1, address);
  settings::ClearBoxValues(View());
}

// --- settings page
// -------------------------------------------------------------

using settings::Section;

void MainWindow::btn2Click() { settings::SaveGeneralSettings(*page_); }
void MainWindow::btn6Click() { settings::RebootDevice(*page_); }
void MainWindow::AfterAddressSaved() {
  // Over USB or the broker the tool reaches the box whatever its address.
  if (conntype != 1)
    return;
  const QString old = target_;
  if (!util::IsLegalIP(old))
    return;
  AddressFollowServices s;
  s.confirm = [](const QString &q) {
    return MSGDLG(util::kMsgConfirm, QString(), q) == util::kMsgResultOk;
  };
  s.tell = [](const QString &text) { MSGDLG(util::kMsgInfo, QString(), text); };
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
  s.connectTo = [this](const QString &address) { ConnectTo(1, address); };
  WorkRunner()(tr("Following the print server..."),
               [&] { FollowAddressChange(old, s); });
}

void MainWindow::btn21Click() { settings::SaveEth0(*page_); }
void MainWindow::btn211Click() { settings::SaveEth1(*page_); }
void MainWindow::btn33Click() {
  settings::CheckIpStatus(*page_, Section::Eth0);
}
void MainWindow::btn331Click() {
  settings::CheckIpStatus(*page_, Section::Eth1);
}
void MainWindow::btn3311Click() {
  settings::CheckIpStatus(*page_, Section::Wlan);
}
void MainWindow::btn4Click() {
  settings::OpenPingConsole(*page_, Section::Eth0);
}
void MainWindow::btn41Click() {
  settings::OpenPingConsole(*page_, Section::Eth1);
}
void MainWindow::btn42Click() {
  settings::OpenPingConsole(*page_, Section::Wlan);
}
void MainWindow::btn32Click() { settings::RestartWifi(*page_); }

void MainWindow::btn1Click() {
  if (!settings::ScanWifi(*page_, APList))
    return;
  auto *list = findChild<QComboBox *>(QStringLiteral("cbb_wlan_ap"));
  list->clear();
  list->addItems(APList[3]);
  list->setCurrentIndex(0);
  list->showPopup();
}

void MainWindow::btn2111Click() {
  auto *list = findChild<QComboBox *>(QStringLiteral("cbb_wlan_ap"));
  settings::SaveWifi(*page_, APList, list->currentIndex(), list->count());
}

void MainWindow::onFleetClicked() {
  if (!fleetWindow_) {
    fleetWindow_ = new FleetWindow(this, [this] {
      // The boxes the directory has heard, with when each was last heard.
      std::vector<fleet::HeardBox> heard;
      const QDateTime now = QDateTime::currentDateTimeUtc();
      const auto steadyNow = discovery::BoxDirectory::Clock::now();
      for (const discovery::HeardBox *box : boxes_->InOrder()) {
        const auto silentMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(
                steadyNow - box->lastHeard);
        heard.push_back({box->address, box->announced.name.value_or(QString()),
                         now.addMSecs(-silentMs.count())});
      }
      return heard;
    });
  }
  fleetWindow_->show();
  fleetWindow_->raise();
  fleetWindow_->activateWindow();
}

void MainWindow::btn7Click() {
  settings::OpenAdvancedSettings(
      this, {[this] { return Check_Connect_Type(); },
             [this]() -> protocol::BoxSession & { return Session(); }});
}

// --- page navigation ---------------------------------------------------------

SectionSpan MainWindow::Span(const char *section) const {
  pnl_main->layout()->activate();
  const QWidget *w =
      pnl_main->findChild<QWidget *>(QString::fromLatin1(section));
  return SectionSpan{w->y(), w->height(), !w->isHidden()};
}

void MainWindow::SetActiveButton(PageButton b) {
  if (b == PageButton::None)
    return;
  activeButton_ = b;
  for (int i = 0; i < 4; ++i)
    pageButtons_[size_t(i)]->SetActive(i == int(b));
}

void MainWindow::ScrollToSection(const char *section) {
  scrlbx_main->verticalScrollBar()->setValue(section ? Span(section).top : 0);
}

void MainWindow::pnl_sysClick() {
  SetActiveButton(PageButton::System);
  ScrollToSection(nullptr);
}
void MainWindow::pnl_ethClick() {
  SetActiveButton(PageButton::Eth);
  ScrollToSection("pnl_eth_conf");
}
void MainWindow::pnl_wifiClick() {
  SetActiveButton(PageButton::Wifi);
  ScrollToSection("pnl_wlan_conf");
}
void MainWindow::pnl_rstClick() {
  SetActiveButton(PageButton::Install);
  ScrollToSection("pnl_install");
}

void MainWindow::FormMouseWheel(int deltaY) {
  QScrollBar *bar = scrlbx_main->verticalScrollBar();
  bar->triggerAction(deltaY < 0 ? QAbstractSlider::SliderSingleStepAdd
                                : QAbstractSlider::SliderSingleStepSub);
  const int p = bar->value();
  SetActiveButton(ActiveButtonForScroll(
      p, Span("pnl_eth_conf"), Span("pnl_wlan_conf"), Span("pnl_install")));
  SetPanelText(3, QString::number(p));
}

void MainWindow::scrlbx_mainResize() {
  const int left = PageLeftForWidth(width());
  pageContainer_->resize(std::max(width(), 800), pnl_main->height());
  pnl_main->move(left, 0);
  pnl_top_->move(left, 0);
  scrlbx_main->verticalScrollBar()->setValue(0);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *e) {
  if (e->type() == QEvent::Wheel && watched->isWidgetType() &&
      static_cast<QWidget *>(watched)->window() == this) {
    const int dy = static_cast<QWheelEvent *>(e)->angleDelta().y();
    util::RunGuarded([this, dy] { FormMouseWheel(dy); });
    return true;
  }
  if (watched == scrlbx_main && e->type() == QEvent::Resize)
    util::RunGuarded([this] { scrlbx_mainResize(); });
  return QMainWindow::eventFilter(watched, e);
}

} // namespace app
