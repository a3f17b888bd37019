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
#include "UpdateForm.h"
#include "discovery/BoxDirectory.h"
#include "discovery/ConnectTypeForm.h"
#include "discovery/DiscoveryListener.h"
#include "install/ui/InstallWizard.h"
#include "links/net/BoxSerial.h"
#include "platform/DesktopShell.h"
#include "platform/LocalAddresses.h"
#include "protocol/Commands.h"
#include "settings/NetworkReader.h"
#include "settings/PageClear.h"
#include "settings/ReplyFailure.h"
#include "settings/ui/AdminSetting.h"
#include "settings/SysInfoReader.h"
#include "util/DialogPlacement.h"
#include "util/SFunc.h"
#include "util/MsgDlg.h"
#include "util/OffThread.h"
#include "util/ErrorReport.h"
#include "util/SafeSlot.h"

namespace app {

using SFunc::Safe;

Tmain::Tmain(QWidget* parent) : QMainWindow(parent), boxes_(std::make_unique<discovery::BoxDirectory>()) {
  BuildLayout();
  SFunc::CentreOnScreen(this);
  view_ = std::make_unique<settings::WidgetPageView>(this, settings::WidgetPageView::Missing::Error,
                                                     [this] { pnl_main->layout()->activate(); });

  tmr1 = new QTimer(this);
  tmr1->setInterval(500);
  connect(tmr1, &QTimer::timeout, this, Safe(this, &Tmain::tmr1Timer));
  tmr1->start();

  tmr_usb = new QTimer(this);
  tmr_usb->setInterval(1000);
  connect(tmr_usb, &QTimer::timeout, this, Safe(this, &Tmain::tmr_usbTimer));

  const auto button = [this](const char* name) { return findChild<QPushButton*>(QString::fromLatin1(name)); };
  connect(button("btn_connect"), &QPushButton::clicked, this, Safe(this, &Tmain::btn_connectClick));
  connect(button("btn_refresh"), &QPushButton::clicked, this, Safe(this, &Tmain::btn_refreshClick));
  connect(button("btn3"), &QPushButton::clicked, this, Safe(this, &Tmain::btn3Click));
  connect(pageButtons_[0], &ClickPanel::clicked, this, Safe(this, &Tmain::pnl_sysClick));
  connect(pageButtons_[1], &ClickPanel::clicked, this, Safe(this, &Tmain::pnl_ethClick));
  connect(pageButtons_[2], &ClickPanel::clicked, this, Safe(this, &Tmain::pnl_wifiClick));
  connect(pageButtons_[3], &ClickPanel::clicked, this, Safe(this, &Tmain::pnl_rstClick));
  const struct {
    const char* name;
    void (Tmain::*handler)();
  } settingsButtons[] = {{"btn2", &Tmain::btn2Click},       {"btn6", &Tmain::btn6Click},       {"btn21", &Tmain::btn21Click},
                     {"btn211", &Tmain::btn211Click},   {"btn33", &Tmain::btn33Click},     {"btn331", &Tmain::btn331Click},
                     {"btn3311", &Tmain::btn3311Click}, {"btn4", &Tmain::btn4Click},       {"btn41", &Tmain::btn41Click},
                     {"btn42", &Tmain::btn42Click},     {"btn1", &Tmain::btn1Click},       {"btn2111", &Tmain::btn2111Click},
                     {"btn32", &Tmain::btn32Click},     {"btn7", &Tmain::btn7Click}};
  for (const auto& b : settingsButtons) connect(button(b.name), &QPushButton::clicked, this, Safe(this, b.handler));
  page_ = std::make_unique<settings::PageContext>(settings::PageContext{
      View(), [this] { return Check_Connect_Type(); }, [this]() -> protocol::BoxSession& { return Session(); },
      WorkRunner(), ProgressTextSetter(), [this] { AfterAddressSaved(); }, &SFunc::RunOffThread});
  // The Advanced button stays hidden for ordinary users; administrators
  // reach the same window with this shortcut.
  auto* advanced = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+A")), this);
  connect(advanced, &QShortcut::activated, this, Safe(this, &Tmain::btn7Click));
  connect(button("btn_fleet"), &QPushButton::clicked, this, Safe(this, &Tmain::onFleetClicked));
  auto* fleetKey = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+F")), this);
  connect(fleetKey, &QShortcut::activated, this, Safe(this, &Tmain::onFleetClicked));
  scrlbx_main->installEventFilter(this);
  qApp->installEventFilter(this);

  SFunc::RunGuarded([this] { FormCreate(); });
  update_form = new Tupdate_form(this);
}

Tmain::~Tmain() {
  qApp->removeEventFilter(this);
}

void Tmain::FormCreate() {
  links_ = std::make_unique<AppLinks>();
  conntype = 0;
  session_ = links_->Open(protocol::LinkKind::Usb, QString());
  findChild<QPlainTextEdit*>(QStringLiteral("mmo_local_info"))
      ->setPlainText(platform::LocalIPv4Addresses().join(QLatin1Char('\n')));
  for (auto& list : APList) list.clear();
  boxes_->Clear();
  listener_ = std::make_unique<discovery::DiscoveryListener>(*boxes_);
  try {
    listener_->Activate();
  } catch (const std::exception& e) {
    // The tool still works by typed address, USB and Internet.
    SFunc::MSGDLG(SFunc::kMsgInfo, QString(), QString::fromUtf8(e.what()));
  }
}

void Tmain::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  if (!tmr_usb->isActive()) tmr_usb->start();
}

QString Tmain::PanelText(int panel) const { return panels_.at(size_t(panel))->text(); }

void Tmain::SetPanelText(int panel, const QString& text) { panels_.at(size_t(panel))->setText(text); }

bool Tmain::UsbPresent() const { return links_ && links_->UsbPresent(); }

namespace {
protocol::LinkKind KindOf(int type) {
  if (type == 0) return protocol::LinkKind::Usb;
  if (type == 1) return protocol::LinkKind::Network;
  return protocol::LinkKind::Internet;
}
}  // namespace

void Tmain::ConnectTo(int type, const QString& target) {
  conntype = type;
  target_ = type == 0 ? QString() : target;
  if (type != 0) SetPanelText(1, target_);
  const QString kNames[3] = {tr("USB"), tr("Network"), tr("Internet")};
  SetPanelText(2, kNames[std::clamp(type, 0, 2)]);
  session_ = links_->Open(KindOf(type), target_);
}

protocol::BoxSession& Tmain::Session() {
  if (!session_ || session_->Kind() != KindOf(conntype)) session_ = links_->Open(KindOf(conntype), target_);
  return *session_;
}

bool Tmain::Check_Connect_Type() {
  QString warning;
  if (conntype == 0 && !UsbPresent())
    warning = tr("USB is not connected or not recognized, please check and try again");
  else if (conntype == 1 && target_.isEmpty())
    warning =
        tr("The IP address is not set, please reconnect Select the network connection, and select or enter the IP "
           "address");
  else if (conntype == 2 && target_.isEmpty())
    warning = tr("Device ID not set, please re-enter");
  if (warning.isEmpty()) return true;
  SFunc::MSGDLG(SFunc::kMsgWarning, QString(), warning);
  return false;
}

void Tmain::dowork(QObject* /*sender*/, const QString& opName, bool /*canCancel*/, TWorkProc proc) {
  TProcessingForm form(this);
  WaitForm = &form;
  struct Reset {
    Tmain* w;
    ~Reset() { w->WaitForm = nullptr; }
  } reset{this};
  form.SetOperation(opName);
  form.FProc = std::move(proc);
  form.exec();
}

void Tmain::tmr1Timer() {
  tmr1->stop();
  findChild<QPushButton*>(QStringLiteral("btn_connect"))->click();
}

void Tmain::tmr_usbTimer() {
  if (!links_) return;
  const UsbLink::Presence presence = links_->PollUsb();
  SetPanelText(0, presence.status);
  if (!presence.problem.isEmpty()) SFunc::ReportError(SFunc::AppError(presence.problem));
}

void Tmain::btn_connectClick() {
  discovery::Tconnect_type_form dlg(this, [this] { return UsbPresent(); }, boxes_.get());
  if (conntype == 2)
    dlg.OpenOnInternetPage();
  else
    dlg.pgc1->setCurrentIndex(conntype == 1 ? 1 : 0);
  const int result = dlg.exec();
  const int type = result == QDialog::Accepted ? dlg.pgc1->currentIndex() : 0;
  const QString target = type == 1 ? dlg.cbb_ip->currentText() : type == 2 ? dlg.edt_mqtt_id->text() : target_;
  const bool sameBox = type == conntype && target == target_;
  ConnectTo(type, target);
  // What the pages show belongs to the box they were read from.
  if (!sameBox) settings::ClearBoxValues(View());
  findChild<QPushButton*>(QStringLiteral("btn_refresh"))->click();
}

std::function<void(const QString&, std::function<void()>)> Tmain::WorkRunner() {
  return [this](const QString& text, std::function<void()> work) { dowork(nullptr, text, true, std::move(work)); };
}

std::function<void(const QString&)> Tmain::ProgressTextSetter() {
  return [this](const QString& text) {
    if (WaitForm) WaitForm->SetOperation(text);
  };
}

void Tmain::btn_refreshClick() {
  if (!Check_Connect_Type()) return;
  RefreshFrom(Session());
}

bool Tmain::RefreshFrom(protocol::BoxSession& session) {
  protocol::Reply failed{protocol::Outcome::Ok, {}, {}};
  dowork(nullptr, tr("Querying..."), true, [this, &session, &failed] {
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

void Tmain::btn3Click() {
  // The wizard lists only boxes that announce themselves while it is open.
  boxes_->Clear();
  install::TInstallWizard wizard(
      this, {boxes_.get(), [this](const QString& address) { OnWizardAddress(address); }, WorkRunner(),
             ProgressTextSetter(), [](const QUrl& url) { return platform::Shell().OpenUrl(url); }});
  wizard.exec();
}

void Tmain::OnWizardAddress(const QString& address) {
  if (conntype != 1) {
    SetPanelText(1, address);
    return;
  }
  if (address == target_) return;
  ConnectTo(1, address);
  settings::ClearBoxValues(View());
}

// --- settings page -------------------------------------------------------------

using settings::Section;

void Tmain::btn2Click() { settings::SaveGeneralSettings(*page_); }
void Tmain::btn6Click() { settings::RebootDevice(*page_); }
void Tmain::AfterAddressSaved() {
  // Over USB or the broker the tool reaches the box whatever its address.
  if (conntype != 1) return;
  const QString old = target_;
  if (!SFunc::IsLegalIP(old)) return;
  AddressFollowServices s;
  s.confirm = [](const QString& q) { return MSGDLG(SFunc::kMsgConfirm, QString(), q) == SFunc::kMsgResultOk; };
  s.tell = [](const QString& text) { MSGDLG(SFunc::kMsgInfo, QString(), text); };
  s.progress = ProgressTextSetter();
  s.carryOn = [] {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return true;
  };
  s.askSerial = [](const QString& address) {
    links::SerialProbe serial;
    SFunc::RunOffThread([&] { serial = links::AskBoxSerial(address); });
    return serial;
  };
  s.reboot = [this] { return protocol::system_reboot(Session()).Sent(); };
  s.connectTo = [this](const QString& address) { ConnectTo(1, address); };
  WorkRunner()(tr("Following the print server..."), [&] { FollowAddressChange(old, s); });
}

void Tmain::btn21Click() { settings::SaveEth0(*page_); }
void Tmain::btn211Click() { settings::SaveEth1(*page_); }
void Tmain::btn33Click() { settings::CheckIpStatus(*page_, Section::Eth0); }
void Tmain::btn331Click() { settings::CheckIpStatus(*page_, Section::Eth1); }
void Tmain::btn3311Click() { settings::CheckIpStatus(*page_, Section::Wlan); }
void Tmain::btn4Click() { settings::OpenPingConsole(*page_, Section::Eth0); }
void Tmain::btn41Click() { settings::OpenPingConsole(*page_, Section::Eth1); }
void Tmain::btn42Click() { settings::OpenPingConsole(*page_, Section::Wlan); }
void Tmain::btn32Click() { settings::RestartWifi(*page_); }

void Tmain::btn1Click() {
  if (!settings::ScanWifi(*page_, APList)) return;
  auto* list = findChild<QComboBox*>(QStringLiteral("cbb_wlan_ap"));
  list->clear();
  list->addItems(APList[3]);
  list->setCurrentIndex(0);
  list->showPopup();
}

void Tmain::btn2111Click() {
  auto* list = findChild<QComboBox*>(QStringLiteral("cbb_wlan_ap"));
  settings::SaveWifi(*page_, APList, list->currentIndex(), list->count());
}

void Tmain::onFleetClicked() {
  if (!fleetWindow_) {
    fleetWindow_ = new FleetWindow(this, [this] {
      // The boxes the directory has heard, with when each was last heard.
      std::vector<fleet::HeardBox> heard;
      const QDateTime now = QDateTime::currentDateTimeUtc();
      const auto steadyNow = discovery::BoxDirectory::Clock::now();
      for (const discovery::HeardBox* box : boxes_->InOrder()) {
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

void Tmain::btn7Click() {
  settings::OpenAdvancedSettings(
      this, {[this] { return Check_Connect_Type(); }, [this]() -> protocol::BoxSession& { return Session(); }});
}

// --- page navigation ---------------------------------------------------------

SectionSpan Tmain::Span(const char* section) const {
  pnl_main->layout()->activate();
  const QWidget* w = pnl_main->findChild<QWidget*>(QString::fromLatin1(section));
  return SectionSpan{w->y(), w->height(), !w->isHidden()};
}

void Tmain::SetActiveButton(PageButton b) {
  if (b == PageButton::None) return;
  activeButton_ = b;
  for (int i = 0; i < 4; ++i) pageButtons_[size_t(i)]->SetActive(i == int(b));
}

void Tmain::ScrollToSection(const char* section) {
  scrlbx_main->verticalScrollBar()->setValue(section ? Span(section).top : 0);
}

void Tmain::pnl_sysClick() {
  SetActiveButton(PageButton::System);
  ScrollToSection(nullptr);
}
void Tmain::pnl_ethClick() {
  SetActiveButton(PageButton::Eth);
  ScrollToSection("pnl_eth_conf");
}
void Tmain::pnl_wifiClick() {
  SetActiveButton(PageButton::Wifi);
  ScrollToSection("pnl_wlan_conf");
}
void Tmain::pnl_rstClick() {
  SetActiveButton(PageButton::Install);
  ScrollToSection("pnl_install");
}

void Tmain::FormMouseWheel(int deltaY) {
  QScrollBar* bar = scrlbx_main->verticalScrollBar();
  bar->triggerAction(deltaY < 0 ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);
  const int p = bar->value();
  SetActiveButton(ActiveButtonForScroll(p, Span("pnl_eth_conf"), Span("pnl_wlan_conf"), Span("pnl_install")));
  SetPanelText(3, QString::number(p));
}

void Tmain::scrlbx_mainResize() {
  const int left = PageLeftForWidth(width());
  pageContainer_->resize(std::max(width(), 800), pnl_main->height());
  pnl_main->move(left, 0);
  pnl_top_->move(left, 0);
  scrlbx_main->verticalScrollBar()->setValue(0);
}

bool Tmain::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::Wheel && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this) {
    const int dy = static_cast<QWheelEvent*>(e)->angleDelta().y();
    SFunc::RunGuarded([this, dy] { FormMouseWheel(dy); });
    return true;
  }
  if (watched == scrlbx_main && e->type() == QEvent::Resize) SFunc::RunGuarded([this] { scrlbx_mainResize(); });
  return QMainWindow::eventFilter(watched, e);
}

}  // namespace app
