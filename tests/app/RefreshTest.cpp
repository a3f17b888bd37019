/*
 * Tests the main window against a Boxsim on a loopback address: a click on Refresh fills the page,
 * and each test checks the fields, the boxes raised as seen by MessageRecorder, and the requests
 * the simulated box received. NetworkWindow connects straight to one address and waits for the
 * window to go idle after each refresh, so checks read settled fields. Boxsim and the recorder are
 * declared before the window, so they are destroyed after it.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include "Boxsim.h"
#include "MessageRecorder.h"
#include "ModalDriver.h"
#include "PageFields.h"
#include "WaitUntil.h"
#include "WindowIdle.h"
#include "app/MainWindow.h"
#include "discovery/ui/ConnectDialog.h"

using testsupport::Boxsim;
using testsupport::MessageRecorder;

namespace {

struct NetworkWindow {
  explicit NetworkWindow(const char *address) {
    // Stopping the timer before show keeps the connection under test to the explicit ConnectTo
    // below.
    w.firstConnectTimer->stop();
    w.show();
    w.ConnectTo(protocol::LinkKind::Network, QString::fromLatin1(address));
  }
  QString Field(const char *name) { return testsupport::FieldText(w, QString::fromLatin1(name)); }
  void Refresh() {
    w.findChild<QPushButton *>(QStringLiteral("btn_refresh"))->click();
    // A timeout is recorded as a failure, but the checks that follow still run.
    EXPECT_TRUE(testsupport::WaitUntilIdle(w));
  }
  app::MainWindow w;
};

}  // namespace

TEST(Refresh, FillsThePageFromTheBox) {
  // Each printer is given as port, device id and TCP port, listed out of port order, so the checks
  // below prove that fields follow the port number and not the list order.
  Boxsim box("127.0.0.41", {"--name", "Office box", "--serial", "SN0041", "--software", "20230815.2", "--printer",
                            "1:MFG:Acme;MDL:Laser 1;CMD:PCL;:9100", "--printer", "0:MFG:Acme;MDL:Laser 0;:9103"});
  ASSERT_TRUE(box.ready()) << box.Output();
  MessageRecorder rec;
  NetworkWindow win("127.0.0.41");
  win.Refresh();
  EXPECT_TRUE(rec.messages().empty()) << rec.Summary().toStdString();
  EXPECT_EQ(win.Field("edt_name"), QStringLiteral("Office box"));
  // The version field joins the software and serial with one space.
  EXPECT_EQ(win.Field("edt_version"), QStringLiteral("20230815.2 SN0041"));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^Run: \\d+ days \\d+ hours \\d+ minutes \\d+ seconds$"))
                  .match(win.Field("edt_runtime"))
                  .hasMatch())
      << win.Field("edt_runtime").toStdString();
  // The first port's printer shows too, under the box's own number.
  EXPECT_EQ(win.Field("edt_usb0"), QStringLiteral("[9103] MFG:Acme;MDL:Laser 0;"));
  EXPECT_EQ(win.Field("edt_usb1"), QStringLiteral("[9100] MFG:Acme;MDL:Laser 1;CMD:PCL;"));
  // Port 2 has no printer; only the text after the bracketed prefix is fixed.
  EXPECT_TRUE(win.Field("edt_usb2").endsWith(QStringLiteral("] Not connected")));
  EXPECT_FALSE(win.Field("edt_eth0").isEmpty());
  EXPECT_FALSE(win.Field("edt_eth0_ip").isEmpty());
  EXPECT_EQ(win.Field("edt_eth0_dns"), win.Field("edt_eth0_gw"));
  // Exactly these two requests, in this order: system info first, then network info.
  EXPECT_EQ(box.Requests(),
            (std::vector<std::string>{R"({"cmd":"get_system_info"})", R"({"cmd":"get_network_info"})"}));
}

TEST(Refresh, BoxWithoutEth1AndWlanHidesTheirSections) {
  Boxsim box("127.0.0.42", {"--no-eth1", "--no-wlan"});
  ASSERT_TRUE(box.ready()) << box.Output();
  MessageRecorder rec;
  NetworkWindow win("127.0.0.42");
  win.Refresh();
  EXPECT_TRUE(win.w.findChild<QWidget *>(QStringLiteral("pnl_eth1"))->isHidden());
  EXPECT_TRUE(win.w.findChild<QWidget *>(QStringLiteral("pnl_wlan_conf"))->isHidden());
  EXPECT_TRUE(win.w.findChild<QWidget *>(QStringLiteral("pnl_wifi"))->isHidden());
  // The install section moved up: hidden sections take no space.
  EXPECT_EQ(win.w.findChild<QWidget *>(QStringLiteral("pnl_install"))->y(),
            win.w.findChild<QWidget *>(QStringLiteral("pnl_eth_conf"))->y() + 192);
}

TEST(Refresh, MalformedReplyReachesTheErrorReportAndStopsTheWork) {
  // The software value is a number where the window expects text, so the name is shown but the
  // version stays empty.
  Boxsim box("127.0.0.43", {"--reply", R"(get_system_info={"name":"N","software":7})"});
  ASSERT_TRUE(box.ready()) << box.Output();
  MessageRecorder rec;
  NetworkWindow win("127.0.0.43");
  win.Refresh();
  ASSERT_EQ(rec.messages().size(), 1u) << rec.Summary().toStdString();
  // Kind 4 is the box with the Critical icon and one button.
  EXPECT_EQ(rec.messages()[0].kind, 4);
  EXPECT_TRUE(rec.messages()[0].text.endsWith(QLatin1Char('.')));
  EXPECT_EQ(win.Field("edt_name"), QStringLiteral("N"));
  EXPECT_TRUE(win.Field("edt_version").isEmpty());
  EXPECT_EQ(box.Requests().size(), 1u);  // get_network_info is not sent
  // The failure also closes the progress window.
  EXPECT_EQ(win.w.Progress(), nullptr);
}

TEST(Refresh, BoxClosingWithoutAnswerIsReportedOnce) {
  // The box drops the connection without replying; it must be reported once, not once per request.
  Boxsim box("127.0.0.44", {"--misbehave", "close"});
  ASSERT_TRUE(box.ready()) << box.Output();
  MessageRecorder rec;
  NetworkWindow win("127.0.0.44");
  win.Refresh();
  ASSERT_EQ(rec.messages().size(), 1u) << rec.Summary().toStdString();
  EXPECT_EQ(rec.messages()[0].kind, 4);
}

// A box that answers only after the wait is late, said once (the second try
// is silent), and not mistaken for one that sent something unreadable.
TEST(Refresh, ABoxThatAnswersTooLateIsSaidToBeLate) {
  // The box answers after 8000 ms, past the 5 s wait, so the warning (kind 3) speaks of lateness
  // rather than an unreadable reply.
  Boxsim box("127.0.0.44", {"--misbehave", "late:8000"});
  ASSERT_TRUE(box.ready()) << box.Output();
  MessageRecorder rec;
  NetworkWindow win("127.0.0.44");
  win.Refresh();
  EXPECT_EQ(rec.Summary(), QStringLiteral("3:The print server did not answer within 5 s."));
  EXPECT_TRUE(win.Field("edt_name").isEmpty());
}

// Connecting to an address where nothing answers: one warning, the status
// bar names the new address, and nothing of the box shown before stays on
// the pages under it.
TEST(Refresh, ANewAddressThatDoesNotAnswerLeavesNoDataOfTheOldBox) {
  Boxsim box("127.0.0.45", {"--name", "Old box"});
  ASSERT_TRUE(box.ready()) << box.Output();
  MessageRecorder rec;
  testsupport::ModalDriver modal;
  NetworkWindow win("127.0.0.45");
  win.Refresh();
  ASSERT_EQ(win.Field("edt_name"), QStringLiteral("Old box"));
  // The driver is armed before the click because the dialog is modal; it picks the second method
  // and types an address with no listener.
  modal.Expect<discovery::ConnectDialog>([](discovery::ConnectDialog *d) {
    d->methods->setCurrentIndex(1);
    d->addressBox->setEditText(QStringLiteral("127.0.0.46"));  // nothing listens there
    d->okButton->click();
  });
  win.w.findChild<QPushButton *>(QStringLiteral("btn_connect"))->click();
  // First wait for the dialog to be handled, then for the window's work to finish.
  ASSERT_TRUE(testsupport::WaitUntil([&] { return modal.idle(); }, std::chrono::seconds(10)));
  EXPECT_TRUE(testsupport::WaitUntilIdle(win.w));
  EXPECT_EQ(rec.Summary(), QStringLiteral("3:The print server you want to connect to cannot "
                                          "be connected or is not in the same "
                                          "network segment, please check and try again"));
  // The status bar names the new address even though it did not answer.
  EXPECT_EQ(win.w.PanelText(1), QStringLiteral("127.0.0.46"));
  EXPECT_TRUE(win.Field("edt_name").isEmpty());
  EXPECT_TRUE(win.Field("edt_eth0_ip").isEmpty());

  // Refresh after that says again why, instead of doing nothing.
  rec.Clear();
  win.Refresh();
  // A refresh with no answering box raises exactly one message again.
  EXPECT_EQ(rec.messages().size(), 1u) << rec.Summary().toStdString();
}
