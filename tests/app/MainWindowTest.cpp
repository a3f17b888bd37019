/*
 * Tests of the main window and its connection dialog, progress window and installation wizard
 * button, plus F5 in the fleet window. They find child widgets by object name and drive them with
 * clicks, keys and wheel events. ModalDriver handlers answer modal dialogs, and MessageRecorder
 * captures message boxes; its Summary is compared as text, with a leading number before each
 * message. Tests that talk to a box start boxsim on a loopback address of their own, and the
 * failing cases use an address where nothing listens. Most tests build the window through Window,
 * which holds back the automatic connection dialog.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QUdpSocket>
#include <QWheelEvent>

#include "Boxsim.h"
#include "ChildProcess.h"
#include "HandFrame.h"
#include "MessageRecorder.h"
#include "ModalDriver.h"
#include "PageFields.h"
#include "WindowIdle.h"
#include "app/FleetWindow.h"
#include "app/MainWindow.h"
#include "app/ProgressWindow.h"
#include "discovery/BoxDirectory.h"
#include "discovery/ui/ConnectDialog.h"
#include "util/ErrorReport.h"

using app::MainWindow;
using testsupport::MessageRecorder;
using testsupport::ModalDriver;

namespace {

// A main window whose automatic connection dialog is held back unless a
// test wants it.
struct Window {
  // The timer is stopped before show() so that the dialog it would open never comes up.
  Window() {
    w.firstConnectTimer->stop();
    w.show();
  }
  // Looks a child up by object name. A missing widget records a non-fatal failure and returns
  // null, so callers that go on using the widget assert on it themselves.
  template <typename T>
  T *Get(const char *name) {
    T *c = w.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  MainWindow w;
};

QString SectionTitle(MainWindow &w, const char *panel) {
  auto *l = w.findChild<QLabel *>(QString::fromLatin1(panel) + QStringLiteral("_title"));
  return l ? l->text() : QStringLiteral("<none>");
}

}  // namespace

TEST(MainWindow, StartUpBuildsThePageInOrder) {
  MessageRecorder rec;
  Window win;
  MainWindow &w = win.w;
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Print Server Config Tool"));
  EXPECT_EQ(w.size(), QSize(925, 653));

  // A null title means the section has no title label to check.
  const struct {
    const char *panel;
    const char *title;
    int height;
  } sections[] = {{"pnl22", nullptr, 17},
                  {"pnl21", "System info", 243},
                  {"pnl23", "Network status information", 166},
                  {"pnl24", "USB printer information", 161},  // four ports, usb0 included
                  {"pnl_eth_conf", "ETH0 Configuration", 192},
                  {"pnl_eth1", "ETH1 Configuration", 192},
                  {"pnl_wlan_conf", "WIFI Configuration", 248},
                  {"pnl_install", "Install the printer", 136}};
  // Sections are stacked without gaps: each top is the sum of the heights above it. For example,
  // pnl23 starts at 17 + 243 = 260 and pnl_install at 1219.
  int expectedTop = 0;
  for (const auto &s : sections) {
    QWidget *p = win.Get<QWidget>(s.panel);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->y(), expectedTop) << s.panel;
    EXPECT_EQ(p->height(), s.height) << s.panel;
    if (s.title) {
      EXPECT_EQ(SectionTitle(w, s.panel), QString::fromUtf8(s.title));
    }
    expectedTop += s.height;
  }

  EXPECT_EQ(win.Get<QLineEdit>("edt_recv_timeout")->text(), QStringLiteral("0"));
  EXPECT_TRUE(win.Get<QLineEdit>("edt_version")->isReadOnly());
  // Eight restart choices; the last one is the seventh index, "7 days", and the first is selected.
  auto *restart = win.Get<QComboBox>("cbb_restart");
  ASSERT_EQ(restart->count(), 8);
  EXPECT_EQ(restart->itemText(7), QStringLiteral("7 days"));
  EXPECT_EQ(restart->currentIndex(), 0);
  EXPECT_EQ(win.Get<QComboBox>("cbb_mdns")->currentText(), QStringLiteral("Disabled"));
  EXPECT_EQ(win.Get<QComboBox>("cbb_eth1_dhcp")->currentText(),
            QStringLiteral("Set the IP address manually (recommended)"));
  EXPECT_EQ(win.Get<QComboBox>("cbb_wlan_dhcp")->count(), 2);
  EXPECT_EQ(win.Get<QComboBox>("cbb_wlan_ap")->maxVisibleItems(), 20);
  EXPECT_EQ(win.Get<QPushButton>("btn21")->text(), QStringLiteral("Save ETH0 parameters"));
  EXPECT_EQ(win.Get<QPushButton>("btn3")->text(), QStringLiteral("Open the printer installation wizard"));
  EXPECT_TRUE(win.Get<QPushButton>("btn32")->isHidden());

  // Bottom bar: hidden Update and Advanced.
  EXPECT_FALSE(win.Get<QPushButton>("btn_connect")->isHidden());
  // btn5 and btn7 are the Update and Advanced buttons; they exist but are hidden.
  EXPECT_TRUE(win.Get<QPushButton>("btn5")->isHidden());
  EXPECT_TRUE(win.Get<QPushButton>("btn7")->isHidden());
  EXPECT_EQ(win.Get<QPushButton>("btn6")->text(), QStringLiteral("Reboot device"));

  // Expected widths of the four status panels, by index; all start empty.
  const int widths[4] = {50, 150, 50, 50};
  for (int i = 0; i < 4; ++i) {
    auto *panel = w.findChild<QLabel *>(QStringLiteral("stat_info_panel%1").arg(i));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->width(), widths[i]);
    EXPECT_TRUE(panel->text().isEmpty());
  }
  // A text wider than its panel (another system's font, a translation)
  // widens it, clear of the border; a short one leaves the usual width.
  auto *linkPanel = w.findChild<QLabel *>(QStringLiteral("stat_info_panel2"));
  // A short text leaves the panel at its usual width of 50.
  w.SetPanelText(2, QStringLiteral("USB"));
  EXPECT_EQ(linkPanel->width(), widths[2]);
  w.SetPanelText(2, QStringLiteral("Internet, through the broker"));
  // The content width has to hold the text's advance plus the indent on both sides.
  EXPECT_GE(linkPanel->contentsRect().width(),
            linkPanel->fontMetrics().horizontalAdvance(linkPanel->text()) + 2 * linkPanel->indent());
  w.SetPanelText(2, QString());

  // The local information lists addresses one per line, and the loopback address is among them.
  EXPECT_TRUE(
      win.Get<QPlainTextEdit>("mmo_local_info")->toPlainText().split('\n').contains(QStringLiteral("127.0.0.1")));
  EXPECT_EQ(w.Boxes().Size(), 0);
  EXPECT_TRUE(w.usbPollTimer->isActive());
  EXPECT_EQ(w.Kind(), protocol::LinkKind::Usb);
  EXPECT_TRUE(rec.messages().empty()) << rec.Summary().toStdString();
}

// Here the first connection timer runs, so the dialog has to open by itself, exactly once. Close
// drops the network page chosen inside it: the link stays USB, and with no device attached the USB
// warning follows.
TEST(MainWindow, ConnectionDialogOpensOnceByItselfAndCloseMeansUsb) {
  MessageRecorder rec;
  ModalDriver modal;
  int opened = 0;
  modal.Expect<discovery::ConnectDialog>([&](discovery::ConnectDialog *d) {
    ++opened;
    EXPECT_EQ(d->methods->currentIndex(), 0);
    d->methods->setCurrentIndex(1);  // a network choice is dropped by Close
    d->closeButton->click();
  });
  MainWindow w;  // its first connection timer left running
  w.show();
  ASSERT_TRUE(testsupport::WaitUntil([&] { return modal.idle(); }, std::chrono::seconds(5)));
  // The warning comes after the dialog closes, so the test waits for it. The result is not
  // asserted; the Summary check below catches a missing warning.
  testsupport::WaitUntil([&] { return !rec.messages().empty(); }, std::chrono::seconds(2));
  EXPECT_EQ(opened, 1);
  EXPECT_FALSE(w.firstConnectTimer->isActive());
  EXPECT_EQ(w.Kind(), protocol::LinkKind::Usb);
  EXPECT_EQ(w.PanelText(2), QStringLiteral("USB"));
  EXPECT_EQ(rec.Summary(), QStringLiteral("3:USB is not connected or not recognized, please "
                                          "check and try again"));
}

// For each link kind, an empty panel 1 fails with that kind's warning, and any text passes with no
// message. The expected summary gets its "3:" prefix only when a warning is expected.
TEST(MainWindow, CheckConnectionWarnings) {
  MessageRecorder rec;
  Window win;
  const struct {
    protocol::LinkKind kind;
    const char *panel1;
    bool ok;
    const char *warning;
  } cases[] = {
      {protocol::LinkKind::Usb, "", false, "USB is not connected or not recognized, please check and try again"},
      {protocol::LinkKind::Network, "", false,
       "The IP address is not set, please reconnect Select the network "
       "connection, and select or enter the IP address"},
      {protocol::LinkKind::Network, "abc", true, nullptr},
      {protocol::LinkKind::Internet, "", false, "Device ID not set, please re-enter"},
      {protocol::LinkKind::Internet, "SN1", true, nullptr},
  };
  for (const auto &c : cases) {
    rec.Clear();
    // ConnectTo sets the kind and puts the given text in panel 1.
    win.w.ConnectTo(c.kind, QString::fromLatin1(c.panel1));
    EXPECT_EQ(win.w.CheckConnection(), c.ok) << int(c.kind) << " " << c.panel1;
    EXPECT_EQ(rec.Summary(), c.warning ? QStringLiteral("3:") + QString::fromLatin1(c.warning) : QString());
  }
}

// The connection fails at the network address, and the Refresh that follows has to report it with
// exactly one message.
TEST(MainWindow, ConnectOverNetworkHandsBackTheAddressAndRefreshWarnsOnce) {
  MessageRecorder rec;
  ModalDriver modal;
  Window win;
  // Nothing listens on port 5000 of this loopback address.
  modal.Expect<discovery::ConnectDialog>([](discovery::ConnectDialog *d) {
    d->methods->setCurrentIndex(1);
    d->addressBox->setEditText(QStringLiteral("127.0.0.97"));
    d->okButton->click();
  });
  win.Get<QPushButton>("btn_connect")->click();
  ASSERT_TRUE(testsupport::WaitUntil([&] { return modal.idle(); }, std::chrono::seconds(10)));
  EXPECT_TRUE(testsupport::WaitUntilIdle(win.w));
  EXPECT_EQ(modal.handled(), 1);
  EXPECT_EQ(win.w.Kind(), protocol::LinkKind::Network);
  EXPECT_EQ(win.w.PanelText(1), QStringLiteral("127.0.0.97"));
  EXPECT_EQ(win.w.PanelText(2), QStringLiteral("Network"));
  const QString warn = QStringLiteral(
      "3:The print server you want to connect to cannot be "
      "connected or is not in the same network segment, please "
      "check and try again");
  EXPECT_EQ(rec.Summary(), warn);

  // Choosing USB afterwards keeps the old address in panel 1.
  rec.Clear();
  modal.Expect<discovery::ConnectDialog>([](discovery::ConnectDialog *d) {
    // The dialog opens again on the page chosen last time.
    EXPECT_EQ(d->methods->currentIndex(), 1);
    d->methods->setCurrentIndex(0);
    d->okButton->click();
  });
  win.Get<QPushButton>("btn_connect")->click();
  ASSERT_TRUE(testsupport::WaitUntil([&] { return modal.idle(); }, std::chrono::seconds(10)));
  EXPECT_TRUE(testsupport::WaitUntilIdle(win.w));
  EXPECT_EQ(win.w.PanelText(1), QStringLiteral("127.0.0.97"));
  EXPECT_EQ(win.w.PanelText(2), QStringLiteral("USB"));
}

TEST(MainWindow, PageButtonsWheelAndCentring) {
  MessageRecorder rec;
  Window win;
  MainWindow &w = win.w;
  QScrollBar *bar = w.pageScroll->verticalScrollBar();
  // The 800-wide page is centred in the 925-wide window: x = 62.
  EXPECT_EQ(w.page->x(), (925 - 800) / 2);

  win.Get<QLabel>("pnl_eth")->setProperty("dummy", 0);
  QTest::mouseClick(win.Get<QLabel>("pnl_eth"), Qt::LeftButton);
  EXPECT_EQ(w.ActivePageButton(), app::PageButton::Eth);
  EXPECT_EQ(bar->value(), win.Get<QWidget>("pnl_eth_conf")->y());
  // The active page button is drawn orange, and the others keep a black background.
  EXPECT_TRUE(win.Get<QLabel>("pnl_eth")->styleSheet().contains(QStringLiteral("rgb(255,128,64)")));
  EXPECT_TRUE(win.Get<QLabel>("pnl_sys")->styleSheet().contains(QStringLiteral("background: black")));

  // Install Printer: the page cannot scroll that far; the view stops at the
  // end.
  QTest::mouseClick(win.Get<QLabel>("pnl_rst"), Qt::LeftButton);
  EXPECT_EQ(w.ActivePageButton(), app::PageButton::Install);
  // The view can scroll only to its maximum, so the expected value is whichever of that and the
  // section top is smaller.
  EXPECT_EQ(bar->value(), std::min(bar->maximum(), win.Get<QWidget>("pnl_install")->y()));

  // Wheel up all the way: System Info and panel 3 "0".
  const auto wheel = [&](int dy) {
    // A y delta of 120 is one wheel notch up, and -120 one notch down. The event goes to the
    // viewport, where the scroll area takes wheel input.
    QWheelEvent ev(QPointF(100, 100), w.mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, dy), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.pageScroll->viewport(), &ev);
  };
  // The 200-step cap ends the loop even if the bar never reaches 0.
  for (int i = 0; i < 200 && bar->value() > 0; ++i) wheel(120);
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(w.ActivePageButton(), app::PageButton::System);
  // Panel 3 shows the scroll position, so at the top it reads "0".
  EXPECT_EQ(w.PanelText(3), QStringLiteral("0"));

  // Down into ETH0, then into ETH1 where no range matches: ETH stays active.
  const int ethTop = win.Get<QWidget>("pnl_eth_conf")->y();
  while (bar->value() < ethTop) wheel(-120);
  EXPECT_EQ(w.ActivePageButton(), app::PageButton::Eth);
  const int eth1Top = win.Get<QWidget>("pnl_eth1")->y();
  while (bar->value() < eth1Top + 10) wheel(-120);
  EXPECT_EQ(w.ActivePageButton(), app::PageButton::Eth);
  // Panel 3 follows the scroll position here too.
  EXPECT_EQ(w.PanelText(3), QString::number(bar->value()));
}

// Each announcement is a UDP datagram sent to the window's discovery port from its own loopback
// source address. The frame with the Command magic is not an announcement and is not listed, which
// leaves 2 entries. A second announcement from the same address replaces its text instead of
// adding an entry.
TEST(MainWindow, DiscoveredBoxesKeepOneEntryPerAddress) {
  MessageRecorder rec;
  Window win;
  const auto announce = [](const char *from, const QByteArray &payload, bool valid = true) {
    const QByteArray d =
        testframe::HandFrame(payload, -1, valid ? testframe::Magic::Announcement : testframe::Magic::Command);
    QUdpSocket s;
    // Binding to the source address with port 0 makes the window see that address as the sender.
    ASSERT_TRUE(s.bind(QHostAddress(QString::fromLatin1(from)), 0));
    s.writeDatagram(d, QHostAddress(QStringLiteral("127.0.0.1")), 5001);
  };
  announce("127.0.0.5", R"({"name":"A"})");
  // The name holds bytes above 0x7F, to show how Text turns bytes into characters.
  announce("127.0.0.6", "{\"name\":\"\xc3\xa9\"}");
  announce("127.0.0.7", R"({"name":"bad magic"})", false);
  discovery::BoxDirectory &boxes = win.w.Boxes();
  ASSERT_TRUE(testsupport::WaitUntil([&] { return boxes.Size() == 2; }, std::chrono::seconds(3)));
  announce("127.0.0.5", R"({"name":"A2"})");
  ASSERT_TRUE(testsupport::WaitUntil(
      [&] { return boxes.Find(QStringLiteral("127.0.0.5"))->Text() == QStringLiteral(R"({"name":"A2"})"); },
      std::chrono::seconds(3)));
  EXPECT_EQ(boxes.Size(), 2);
  const auto listed = boxes.InOrder();
  EXPECT_EQ(listed[0]->address, QStringLiteral("127.0.0.5"));
  EXPECT_EQ(listed[0]->announced.name, QStringLiteral("A2"));
  EXPECT_EQ(listed[1]->address, QStringLiteral("127.0.0.6"));
  // One character per byte.
  EXPECT_EQ(listed[1]->Text(), QString::fromLatin1("{\"name\":\"\xc3\xa9\"}"));

  // The connection dialog offers them at once; a box heard while it is open
  // is added, and a typed text is replaced by the first address offered.
  discovery::ConnectDialog dlg(
      &win.w, [] { return false; }, &boxes);
  // The dialog lists the boxes already in the directory as soon as it is built.
  EXPECT_EQ(dlg.addressBox->count(), 2);
  EXPECT_EQ(dlg.addressBox->currentText(), QStringLiteral("127.0.0.5"));
  // Typed text goes away once a box is heard, because the first offered address is put back; the
  // repeat from the listed box adds no row.
  dlg.addressBox->setEditText(QStringLiteral("typing"));
  announce("127.0.0.6", R"({"name":"heard again"})");
  announce("127.0.0.8", R"({"name":"C"})");
  ASSERT_TRUE(testsupport::WaitUntil([&] { return dlg.addressBox->count() == 3; }, std::chrono::seconds(3)));
  EXPECT_EQ(dlg.addressBox->itemText(2), QStringLiteral("127.0.0.8"));
  EXPECT_EQ(dlg.addressBox->currentText(), QStringLiteral("127.0.0.5"));
  // Each box's name stands beside its address in the list.
  EXPECT_EQ(dlg.addressBox->model()->index(0, 1).data().toString(), QStringLiteral("A2"));
  EXPECT_EQ(dlg.addressBox->model()->index(2, 1).data().toString(), QStringLiteral("C"));
}

// The port is taken exclusively before the window is built, so the window's bind fails and it
// shows exactly one information message.
TEST(MainWindow, DiscoveryPortInUseShowsOneInformationBox) {
  QUdpSocket squatter;
  ASSERT_TRUE(squatter.bind(QHostAddress::AnyIPv4, 5001, QAbstractSocket::DontShareAddress));
  MessageRecorder rec;
  Window win;
  EXPECT_EQ(rec.Summary(), QStringLiteral("1:Could not bind socket. Address and port are already in use."));
}

// The lambda stands for the USB check, and each onUsbStateTick reads it again. The dialog is built
// without a parent and without a box directory.
TEST(ConnectDialog, UsbStateOkCheckAndInternetPage) {
  MessageRecorder rec;
  bool usb = false;
  discovery::ConnectDialog dlg(
      nullptr, [&] { return usb; }, nullptr);
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Please choose a connection method"));
  EXPECT_FALSE(dlg.methods->isTabVisible(2));
  EXPECT_EQ(dlg.usbState->text(), QStringLiteral("The print server is not connect"));
  dlg.onUsbStateTick();
  EXPECT_TRUE(dlg.usbState->styleSheet().contains(QStringLiteral("rgb(255,0,0)")));
  EXPECT_EQ(dlg.usbHint->text(), QStringLiteral("Please connect the power cord of the product to \nthis "
                                                "computer and use the computer to supply power"));
  usb = true;
  dlg.onUsbStateTick();
  EXPECT_EQ(dlg.usbState->text(), QStringLiteral("Printer server connected"));
  EXPECT_TRUE(dlg.usbState->styleSheet().contains(QStringLiteral("rgb(0,128,0)")));
  EXPECT_TRUE(dlg.usbHint->text().isEmpty());

  // OK on the network page with an empty address warns; other pages do not.
  dlg.methods->setCurrentIndex(0);
  dlg.okButton->click();
  dlg.methods->setCurrentIndex(1);
  dlg.okButton->click();
  dlg.addressBox->setEditText(QStringLiteral("10.1.1.1"));
  dlg.okButton->click();
  EXPECT_EQ(rec.Summary(), QStringLiteral("3:IP address is incorrect"));

  // The dialog has to be shown and active for the key clicks to be delivered to it.
  dlg.show();
  dlg.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
  // Ordinary users cannot reach the hidden page: not by the keyboard's page
  // switching, not by the wheel over the tab row.
  auto *bar = dlg.methods->tabBar();
  dlg.methods->setCurrentIndex(1);
  // From page 1, Ctrl+Tab skips the hidden page 2 and wraps to 0.
  QTest::keyClick(dlg.methods, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(dlg.methods->currentIndex(), 0) << "Ctrl+Tab switches pages, past the hidden one";
  for (int i = 0; i < 4; ++i) {
    QTest::keyClick(dlg.methods, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_NE(dlg.methods->currentIndex(), 2) << "Ctrl+Tab " << i;
    QTest::keyClick(dlg.methods, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_NE(dlg.methods->currentIndex(), 2) << "Ctrl+Shift+Tab " << i;
    for (int dy : {-120, 120}) {
      QWheelEvent wheel(QPointF(5, 5), bar->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, dy), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QCoreApplication::sendEvent(bar, &wheel);
      EXPECT_NE(dlg.methods->currentIndex(), 2) << "wheel " << dy;
    }
  }
  QTest::keyClick(&dlg, Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(dlg.methods->isTabVisible(2));
  EXPECT_EQ(dlg.methods->currentIndex(), 2);
}

// One box is put in the list first, so a size of 0 read while the wizard is open shows that the
// button emptied the list before opening it.
TEST(MainWindow, InstallButtonEmptiesTheBoxListAndOpensTheWizard) {
  MessageRecorder rec;
  ModalDriver modal;
  Window win;
  win.w.Boxes().Heard(QStringLiteral("127.0.0.9"), "{}");
  QString title;
  int listed = -1;
  modal.Expect<QDialog>([&](QDialog *d) {
    title = d->windowTitle();
    listed = win.w.Boxes().Size();
    d->reject();
  });
  win.Get<QPushButton>("btn3")->click();
  ASSERT_TRUE(testsupport::WaitUntil([&] { return modal.idle(); }, std::chrono::seconds(10)));
  EXPECT_EQ(title, QStringLiteral("Printer Setup Wizard"));
  EXPECT_EQ(listed, 0);
}

// The progress window shows its whole text: short ones in the usual size,
// long ones in a wider window, and what no screen holds on several lines.
TEST(MainWindow, TheProgressWindowShowsItsWholeText) {
  // The third text is six 40-character words with spaces, 246 characters, too long for one line of
  // any window. It has to wrap onto several lines.
  const QString texts[] = {QStringLiteral("Querying..."),
                           QStringLiteral("The setting is successful, restart the print server to take effect"),
                           QString(40, QLatin1Char('x')).append(QLatin1Char(' ')).repeated(6)};
  for (const QString &text : texts) {
    app::ProgressWindow form(nullptr);
    form.SetOperation(text);
    const QFontMetrics metrics(form.operationLabel->font());
    // The label's own width is the wrap width, and the 1000-pixel height is a bound large enough
    // for the text not to be clipped while measuring.
    const QRect needed =
        metrics.boundingRect(QRect(0, 0, form.operationLabel->width(), 1000), Qt::AlignCenter | Qt::TextWordWrap, text);
    EXPECT_LE(needed.width(), form.operationLabel->width()) << text.toStdString();
    EXPECT_LE(needed.height(), form.operationLabel->height()) << text.toStdString();
    EXPECT_TRUE(form.rect().contains(form.operationLabel->geometry())) << text.toStdString();
    // No text makes the window smaller than its usual 277 by 52.
    EXPECT_GE(form.width(), 277);
    EXPECT_GE(form.height(), 52);
  }
  app::ProgressWindow plain(nullptr);
  plain.SetOperation(QStringLiteral("Querying..."));
  EXPECT_EQ(plain.size(), QSize(277, 52)) << "a short text keeps the usual look";
}

// F5 refreshes, as in other desktop tools: the main window asks its box,
// the fleet window every box it lists.
TEST(MainWindow, F5RefreshesHereAndInTheFleetWindow) {
  testsupport::Boxsim box("127.0.0.157");
  ASSERT_TRUE(box.ready()) << box.Output();
  MessageRecorder rec;
  // Counts the get_system_info requests boxsim has received, i.e. how many Refreshes reached it.
  const auto asked = [&box] {
    int n = 0;
    for (const std::string &r : box.Requests()) n += r.find("get_system_info") != std::string::npos;
    return n;
  };
  {
    MainWindow w;
    w.firstConnectTimer->stop();
    w.ConnectTo(protocol::LinkKind::Network, QStringLiteral("127.0.0.157"));
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_F5);
    EXPECT_TRUE(testsupport::WaitUntilIdle(w));
  }
  EXPECT_EQ(asked(), 1);
  app::FleetWindow fleet(nullptr, {});
  fleet.AddAddress(QStringLiteral("127.0.0.157"));
  fleet.show();
  fleet.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&fleet));
  QTest::keyClick(&fleet, Qt::Key_F5);
  // The fleet's Refresh runs in the background; the test waits until the request is counted and
  // the run has finished.
  EXPECT_TRUE(testsupport::WaitUntil([&] { return asked() == 2 && !fleet.Run().Running(); }, std::chrono::seconds(30)));
  EXPECT_TRUE(rec.messages().empty()) << rec.Summary().toStdString();
}

// Started for one box (ruze3 --connect ADDRESS), the window reads that box
// over the network once it shows, and no connection dialog opens; a box
// that does not answer is said to be out of reach, as after the dialog.
TEST(MainWindow, StartedForABoxReadsItWithoutTheDialog) {
  testsupport::Boxsim box("127.0.17.1", {"--name", "Front desk", "--serial", "SN1701"});
  ASSERT_TRUE(box.ready()) << box.Output();
  // Every connection dialog that shows, whoever opens it; closed at once,
  // so that a window that opens it anyway fails here instead of hanging.
  struct DialogsShown : QObject {
    int count = 0;
    bool eventFilter(QObject *watched, QEvent *e) override {
      auto *dialog = qobject_cast<discovery::ConnectDialog *>(watched);
      if (e->type() == QEvent::Show && dialog) {
        ++count;
        QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
      }
      return false;
    }
  } dialogs;
  qApp->installEventFilter(&dialogs);
  // An empty name means the box does not answer: the test then waits for a message instead of the
  // name field.
  const struct {
    const char *address;
    const char *name;  // what the page shows when read
    const char *told;
  } cases[] = {
      {"127.0.17.1", "Front desk", ""},
      // Nothing listens on port 5000 of this loopback address.
      {"127.0.17.2", "",
       "3:The print server you want to connect to cannot be connected or is not in the same "
       "network segment, please check and try again"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.address);
    MessageRecorder rec;
    MainWindow w;
    // The address is given before show(); reading starts once the window shows.
    w.ConnectOnStart(QString::fromLatin1(c.address));
    w.show();
    const auto name = [&w] { return testsupport::FieldText(w, QStringLiteral("edt_name")); };
    ASSERT_TRUE(
        testsupport::WaitUntil([&] { return *c.name ? name() == QString::fromUtf8(c.name) : !rec.messages().empty(); },
                               std::chrono::seconds(20)));
    EXPECT_TRUE(testsupport::WaitUntilIdle(w));
    EXPECT_EQ(rec.Summary(), QString::fromUtf8(c.told));
    EXPECT_EQ(w.Kind(), protocol::LinkKind::Network);
    EXPECT_EQ(w.PanelText(1), QString::fromLatin1(c.address));
    EXPECT_EQ(w.PanelText(2), QStringLiteral("Network"));
    // Only a box that answered has a serial in edt_version and an ETH0 address.
    if (*c.name) {
      EXPECT_TRUE(testsupport::FieldText(w, QStringLiteral("edt_version")).endsWith(QStringLiteral(" SN1701")));
      EXPECT_FALSE(testsupport::FieldText(w, QStringLiteral("edt_eth0_ip")).isEmpty());
    }
  }
  qApp->removeEventFilter(&dialogs);
  EXPECT_EQ(dialogs.count, 0);
  // Across both cases, boxsim saw just one read of system and network information, from the first
  // case; the second case's address never reaches it.
  EXPECT_EQ(box.Requests(),
            (std::vector<std::string>{R"({"cmd":"get_system_info"})", R"({"cmd":"get_network_info"})"}));
}
