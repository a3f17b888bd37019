#pragma once
// The main window: header with page buttons, the long settings page, the
// bottom bar with the connection buttons and the status bar. It owns the
// run-long state (the link kind, links, the boxes heard, the networks
// scanned) and wires the page logic, links and dialogs that live in their
// own layers.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStringList>
#include <QTimer>
#include <array>
#include <map>
#include <memory>

#include "PageNavigation.h"
#include "ProgressWindow.h"
#include "protocol/BoxRequest.h"
#include "protocol/BoxSession.h"
#include "protocol/Link.h"
#include "settings/AddressValues.h"
#include "settings/PageNotice.h"
#include "settings/WlanValues.h"
#include "settings/ui/PageControls.h"

namespace discovery {
class BoxDirectory;
class DiscoveryListener;
}  // namespace discovery

namespace settings {
class SettingsPageWidgets;
struct SaveOutcome;
}  // namespace settings

namespace app {

class ClickPanel;
class AppLinks;
class BoxRequests;
class FleetWindow;

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(QWidget *parent = nullptr);
  ~MainWindow() override;

  // How the tool reaches the box of the moment.
  protocol::LinkKind Kind() const { return linkKind_; }
  // Talks to the box over USB, at the address target (Network) or through
  // the broker with the serial number target (Internet) from now on; the
  // status bar names it.
  void ConnectTo(protocol::LinkKind kind, const QString &target);
  // The box at address, over the network, is the one the window starts
  // with: when it first shows it connects there and reads the box, as when
  // that address is chosen in the connection dialog, which then does not
  // open. Called before the window shows.
  void ConnectOnStart(const QString &address);
  // The session with the box of the moment.
  protocol::BoxSession &Session();
  // The requests running for boxes; none when the window is idle.
  BoxRequests &Requests() { return *requests_; }
  QString PanelText(int panel) const;
  void SetPanelText(int panel, const QString &text);

  // Whether the box of the moment can be asked at all; warns when not.
  bool CheckConnection();
  // The progress window showing now (a request's, the wizard's included).
  ProgressWindow *Progress() const;

  // The page's controls, as the layout made them.
  const settings::PageControls &Controls() const { return controls_; }

  // The networks the last WLAN scan found, as the list shows them.
  settings::WlanNetworks scannedNetworks;
  // The boxes heard on the discovery port; the connection dialog and the
  // wizard are handed it.
  discovery::BoxDirectory &Boxes() { return *boxes_; }

  AppLinks &Links() { return *links_; }
  bool UsbPresent() const;

  // Page buttons, for tests and the wheel rule.
  PageButton ActivePageButton() const { return activeButton_; }
  QScrollArea *pageScroll = nullptr;  // the long page's scroll box
  QWidget *page = nullptr;            // the long page of sections

  // Opens the connection dialog (or connects to the box given at start)
  // once, 500 ms after creation, once the window shows.
  QTimer *firstConnectTimer = nullptr;
  // The USB presence poll, every 1000 ms once shown.
  QTimer *usbPollTimer = nullptr;

 protected:
  void showEvent(QShowEvent *e) override;
  // Cancels every request: the program ends without waiting for them.
  void closeEvent(QCloseEvent *e) override;
  bool eventFilter(QObject *watched, QEvent *e) override;

 private:
  // Handlers, connected through Safe() to their controls.
  void onConnectClicked();
  void onRefreshClicked();
  void onInstallPrinterClicked();
  void onSystemPageClicked();
  void onEthPageClicked();
  void onWifiPageClicked();
  void onInstallPageClicked();
  void onFirstConnectTimer();
  // Talks to the box chosen from now on and reads it, as the connection
  // dialog's OK or Close leaves it.
  void UseChosenConnection(protocol::LinkKind kind, const QString &target);
  void onUsbPollTimer();
  // The settings pages (their logic lives in settings/).
  void onSaveSystemClicked();
  void onRebootClicked();
  void RebootConfirmed();
  void onSaveEth0Clicked();
  void onSaveEth1Clicked();
  void onCheckEth0Clicked();
  void onCheckEth1Clicked();
  void onCheckWlanClicked();
  void onPingEth0Clicked();
  void onPingEth1Clicked();
  void onPingWlanClicked();
  void onScanWifiClicked();
  void onSaveWifiClicked();
  void onRestartWifiClicked();
  void RestartWifiConfirmed();
  void onAdvancedClicked();
  // Opens the fleet window (every box heard or added, at once).
  void onFleetClicked();

  // MainWindowLayout.cpp: the widgets, area by area.
  void BuildLayout();
  QWidget *BuildHeader(QWidget *central);
  QScrollArea *BuildPageScroll(QWidget *central);
  void BuildPageSections();
  QWidget *BuildButtonBar(QWidget *central);
  void BuildStatusBar();

  void StartUp();
  void ScrollByWheel(int deltaY);
  void OnPageScrollResized();
  void SetActiveButton(PageButton b);
  void ScrollToSection(const char *section);
  SectionSpan Span(const char *section) const;
  // The progress window's runner and text setter, as the wizard takes them.
  // The session of the box of the moment, shared with the requests for it.
  std::shared_ptr<protocol::BoxSession> CurrentSession();
  // Runs work for the box of session off this thread, then done here.
  void StartForBox(const std::shared_ptr<protocol::BoxSession> &session, const QString &progressText,
                   std::function<void(const protocol::BoxRequest &)> work, std::function<void()> done);
  // Says what a page action came to; offers a Refresh of that box where a
  // setting went unanswered, while the window still shows it.
  void TellFor(const std::shared_ptr<protocol::BoxSession> &session, const settings::Notices &notices);
  // Says what a save came to, then offers to follow the box to its new
  // addresses when it took them.
  void AfterSave(const std::shared_ptr<protocol::BoxSession> &session, const settings::SaveOutcome &outcome);
  // Enables what can send to the box of the moment: nothing while a request
  // runs for it.
  void UpdateSendControls();
  // Saves one interface's addresses as a request (with the progress window
  // when progressText is not empty), then offers to follow the box.
  void SaveAddresses(settings::Interface iface, const QString &progressText,
                     settings::SaveOutcome (*send)(const protocol::BoxRequest &, const settings::AddressSettings &));
  // Pings an address off this thread and says whether it is in use.
  void CheckAddress(settings::Interface iface, const QString &address, const QPushButton *button);
  // Boxes with the oldest software are set with the earlier tool.
  void OfferEarlierTool();
  // Empties what the pages show of a box.
  void ClearBoxValues();

  // The connection dialog and the wizard while they are open: each is shown
  // once, over this window, and tells its outcome when it closes.
  QPointer<QDialog> connectDialog_;
  QPointer<QDialog> wizard_;
  bool firstConnectWaits_ = false;  // the first connection waits for the window to show
  QString startAddress_;            // the box to connect to at start, without the dialog
  std::array<ClickPanel *, 4> pageButtons_{};
  settings::PageControls controls_;
  PageButton activeButton_ = PageButton::System;
  std::array<QLabel *, 4> panels_{};
  QWidget *pageStrip_ = nullptr;  // the page buttons, above the page
  QWidget *pageContainer_ = nullptr;
  std::unique_ptr<settings::SettingsPageWidgets> pages_;
  std::unique_ptr<AppLinks> links_;
  protocol::LinkKind linkKind_ = protocol::LinkKind::Usb;
  QString target_;  // the address or serial number of the box of the moment
  std::shared_ptr<protocol::BoxSession> session_;
  // Sessions by link kind and target, while something holds them: a box
  // connected to again while a request for it runs gets that same session.
  std::map<QString, std::weak_ptr<protocol::BoxSession>> sessions_;
  BoxRequests *requests_ = nullptr;
  // Asks the box for its status and fills the pages, if the window still
  // shows that box when the answer comes; says what went wrong otherwise.
  void RefreshFrom(const std::shared_ptr<protocol::BoxSession> &session);
  // After new addresses were saved on the box of session: restart it and
  // follow it (AddressFollow), as a request for that box.
  void AfterAddressSaved(const std::shared_ptr<protocol::BoxSession> &session);
  std::unique_ptr<discovery::BoxDirectory> boxes_;
  std::unique_ptr<discovery::DiscoveryListener> listener_;
  FleetWindow *fleetWindow_ = nullptr;  // made when first opened; a child of this window
};

}  // namespace app
