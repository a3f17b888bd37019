#pragma once
// The main window: header with page buttons, the long settings page, the
// bottom bar with the connection buttons and the status bar. It owns the
// run-long state (connection type, links, the boxes heard, APList) and wires
// the page logic, links and dialogs that live in their own layers.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStringList>
#include <QTimer>
#include <array>
#include <memory>

#include "PageNavigation.h"
#include "ProgressWindow.h"
#include "protocol/BoxSession.h"
#include "settings/PageActions.h"
#include "settings/ui/WidgetPageView.h"

namespace discovery {
class BoxDirectory;
class DiscoveryListener;
} // namespace discovery

namespace app {

class ClickPanel;
class AppLinks;
class FleetWindow;

class MainWindow : public QMainWindow {
  Q_OBJECT
public:
  explicit MainWindow(QWidget *parent = nullptr);
  ~MainWindow() override;

  // Connection state: 0 USB, 1 Network, 2 Internet.
  int conntype = 0;
  // Talks to the box of type over USB (0), at the address target (1) or
  // through the broker with the serial number target (2) from now on; the
  // status bar names it.
  void ConnectTo(int type, const QString &target);
  // The session with the box of the moment.
  protocol::BoxSession &Session();
  QString PanelText(int panel) const;
  void SetPanelText(int panel, const QString &text);

  bool Check_Connect_Type();
  void dowork(QObject *sender, const QString &opName, bool canCancel,
              TWorkProc proc);
  ProgressWindow *WaitForm = nullptr; // valid only while dowork runs

  // Handlers (connected through Safe()).
  void btn_connectClick();
  void btn_refreshClick();
  void btn3Click();
  void pnl_sysClick();
  void pnl_ethClick();
  void pnl_wifiClick();
  void pnl_rstClick();
  void tmr1Timer();
  void tmr_usbTimer();
  void scrlbx_mainResize();
  // Settings page (the logic lives in settings/PageActions).
  void btn2Click();
  void btn6Click();
  void btn21Click();
  void btn211Click();
  void btn33Click();
  void btn331Click();
  void btn3311Click();
  void btn4Click();
  void btn41Click();
  void btn42Click();
  void btn1Click();
  void btn2111Click();
  void btn32Click();
  void btn7Click();
  // Opens the fleet window (every box heard or added, at once).
  void onFleetClicked();

  // Results of the WLAN scan: 0 hex SSIDs, 1 MACs, 2 signal levels, 3 names.
  settings::ApLists APList;
  // The boxes heard on the discovery port; the connection dialog and the
  // wizard are handed it.
  discovery::BoxDirectory &Boxes() { return *boxes_; }

  AppLinks &Links() { return *links_; }
  bool UsbPresent() const;

  // The page readers' and tests' view of this window's controls.
  settings::PageView &View() { return *view_; }

  // Page buttons, for tests and the wheel rule.
  PageButton ActivePageButton() const { return activeButton_; }
  QScrollArea *scrlbx_main = nullptr;
  QWidget *pnl_main = nullptr;

  QTimer *tmr1 =
      nullptr; // opens the connection dialog once, 500 ms after creation
  QTimer *tmr_usb = nullptr; // USB presence poll, every 1000 ms once shown

protected:
  void showEvent(QShowEvent *e) override;
  bool eventFilter(QObject *watched, QEvent *e) override;

private:
  void BuildLayout();
  void FormCreate();
  void FormMouseWheel(int deltaY);
  void SetActiveButton(PageButton b);
  void ScrollToSection(const char *section);
  SectionSpan Span(const char *section) const;
  // The progress window's runner and text setter, as the pages and the
  // wizard take them.
  std::function<void(const QString &, std::function<void()>)> WorkRunner();
  std::function<void(const QString &)> ProgressTextSetter();

  std::array<ClickPanel *, 4> pageButtons_{};
  PageButton activeButton_ = PageButton::System;
  std::array<QLabel *, 4> panels_{};
  QWidget *pnl_top_ = nullptr;
  QWidget *pageContainer_ = nullptr;
  std::unique_ptr<settings::WidgetPageView> view_;
  std::unique_ptr<AppLinks> links_;
  QString target_; // the address or serial number of the box of the moment
  std::shared_ptr<protocol::BoxSession> session_;
  // Asks the box for its status and fills the pages; false (after telling
  // the user what happened) when it did not answer as a box.
  bool RefreshFrom(protocol::BoxSession &session);
  // The wizard connected to a box by typed address.
  void OnWizardAddress(const QString &address);
  std::unique_ptr<settings::PageContext> page_;
  // After new addresses were saved: restart the box and follow it
  // (AddressFollow).
  void AfterAddressSaved();
  std::unique_ptr<discovery::BoxDirectory> boxes_;
  std::unique_ptr<discovery::DiscoveryListener> listener_;
  FleetWindow *fleetWindow_ =
      nullptr; // made when first opened; a child of this window
};

} // namespace app
