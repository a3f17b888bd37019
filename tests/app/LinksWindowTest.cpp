// The main window over the USB and Internet links, against boxsim.
#include <gtest/gtest.h>

#include <QPushButton>

#include "Boxsim.h"
#include "MessageRecorder.h"
#include "ModalDriver.h"
#include "MosquittoBroker.h"
#include "PageFields.h"
#include "UsbFixture.h"
#include "WaitUntil.h"
#include "WindowIdle.h"
#include "app/AppLinks.h"
#include "app/MainWindow.h"
#include "discovery/ui/ConnectDialog.h"
#include "links/mqtt/MqttLink.h"

using testsupport::Boxsim;
using testsupport::MessageRecorder;

// The device is added only after the window shows, so the first USB poll finds nothing and panel 0
// starts empty. The same link path goes to boxsim as its symlink and later to AddDevice as the
// node's target, so the device the poll finds leads to boxsim.
TEST(UsbWindow, PlugInTurnsTheDialogGreenAndRefreshFillsThePage) {
  usbtest::FakeUsbTree tree;
  const std::string link = tree.NodePath("lp0").toStdString() + ".pty";
  Boxsim box("127.0.0.45", {"--usb-symlink", link, "--name", "Over USB"});
  ASSERT_TRUE(box.ready()) << box.Output();
  // SetUsbPaths is a static call, so the paths are not tied to this window; the test puts back
  // empty paths at its end.
  app::AppLinks::SetUsbPaths(tree.paths());
  MessageRecorder rec;
  testsupport::ModalDriver modal;
  app::MainWindow w;
  // Stopping the timer holds back the automatic connection dialog; the test opens it itself
  // through btn_connect.
  w.firstConnectTimer->stop();
  w.show();
  EXPECT_TRUE(w.PanelText(0).isEmpty());

  // Plug in: the poll finds it and the dialog turns green within two seconds.
  tree.AddDevice("1-1", "0525", "a4a8", "lp0", link);
  bool green = false;
  // The handler allows 2.5 s so that a poll, which the test expects within two seconds, has time
  // to turn the state green. It keeps the outcome in green instead of asserting inside the dialog,
  // then picks the USB page (index 0) and presses OK.
  modal.Expect<discovery::ConnectDialog>([&](discovery::ConnectDialog *d) {
    testsupport::WaitUntil([&] { return d->usbState->text() == QStringLiteral("Printer server connected"); },
                           std::chrono::milliseconds(2500));
    green = d->usbState->text() == QStringLiteral("Printer server connected");
    d->methods->setCurrentIndex(0);
    d->okButton->click();
  });
  w.findChild<QPushButton *>(QStringLiteral("btn_connect"))->click();
  // The handler has to have run and the dialog closed before the page is checked; WaitUntilIdle
  // then lets the Refresh finish.
  ASSERT_TRUE(testsupport::WaitUntil([&] { return modal.idle(); }, std::chrono::seconds(10)));
  EXPECT_TRUE(testsupport::WaitUntilIdle(w));
  EXPECT_TRUE(green);
  // Panel 0 shows that the device is present, and panel 2 names the link kind.
  EXPECT_EQ(w.PanelText(0), QStringLiteral("USB"));
  EXPECT_EQ(w.PanelText(2), QStringLiteral("USB"));
  EXPECT_TRUE(rec.messages().empty()) << rec.Summary().toStdString();
  EXPECT_EQ(testsupport::FieldText(w, QStringLiteral("edt_name")), QStringLiteral("Over USB"));
  // A filled ETH0 address shows that the Refresh read the network information as well as the
  // system information.
  EXPECT_FALSE(testsupport::FieldText(w, QStringLiteral("edt_eth0_ip")).isEmpty());

  // Unplug: the next poll clears panel 0 and the check warns.
  tree.RemoveDevice("1-1");
  // After the unplug, a poll clears panel 0, and CheckConnection then refuses the USB link.
  ASSERT_TRUE(testsupport::WaitUntil([&] { return w.PanelText(0).isEmpty(); }, std::chrono::milliseconds(2500)));
  EXPECT_FALSE(w.CheckConnection());
  app::AppLinks::SetUsbPaths(links::UsbPaths{});
}

// The broker and boxsim each take their own loopback address. Boxsim is told its serial and where
// the broker is, and the window is pointed at the same broker before it connects.
TEST(InternetWindow, RefreshThroughTheBrokerFillsThePage) {
  mqtttest::MosquittoBroker broker;
  ASSERT_TRUE(broker.Start("127.0.0.46")) << broker.Log();
  Boxsim box("127.0.0.47", {"--serial", "SN0047", "--broker", "127.0.0.46", "--name", "Far away"});
  ASSERT_TRUE(box.ready()) << box.Output();
  MessageRecorder rec;
  testsupport::ModalDriver modal;
  app::MainWindow w;
  w.firstConnectTimer->stop();
  w.show();
  w.Links().SetMqttBroker(QStringLiteral("127.0.0.46"));
  // The Internet page has no tab; an administrator brings it up.
  modal.Expect<discovery::ConnectDialog>([](discovery::ConnectDialog *d) {
    d->ShowInternetPage();
    d->serialEdit->setText(QStringLiteral("SN0047"));
    d->okButton->click();
  });
  w.findChild<QPushButton *>(QStringLiteral("btn_connect"))->click();
  ASSERT_TRUE(testsupport::WaitUntil([&] { return modal.idle(); }, std::chrono::seconds(10)));
  EXPECT_TRUE(testsupport::WaitUntilIdle(w));
  EXPECT_EQ(w.Kind(), protocol::LinkKind::Internet);
  EXPECT_EQ(w.PanelText(1), QStringLiteral("SN0047"));
  EXPECT_EQ(w.PanelText(2), QStringLiteral("Internet"));
  EXPECT_TRUE(rec.messages().empty()) << rec.Summary().toStdString();
  EXPECT_EQ(testsupport::FieldText(w, QStringLiteral("edt_name")), QStringLiteral("Far away"));
  // section(' ', 1) keeps everything after the first space, and for this box that is just its
  // serial.
  EXPECT_EQ(testsupport::FieldText(w, QStringLiteral("edt_version")).section(QLatin1Char(' '), 1),
            QStringLiteral("SN0047"));
  EXPECT_FALSE(testsupport::FieldText(w, QStringLiteral("edt_wlan_ip")).isEmpty());
}

// Over USB a silent box leaves a setting unanswered: the box may have taken
// it, and the user is offered a Refresh (declined here). An unanswered name,
// auto-restart or discovery setting ends the Save; an unanswered receive
// time-out is reported and the rest is still sent.
TEST(UsbWindow, SaveStopsOrCarriesOnAfterASilentCommand) {
  // Each case gives the command boxsim stays silent on, the one summary the recorder should hold,
  // and how many requests boxsim received. The counts give the Save's order: a silent name stops
  // after 1, so the name goes first; a silent auto-restart stops after 3, so it is third; mDNS is
  // fourth; and the receive time-out, which lets the Save carry on to all 4, is second.
  const struct {
    const char *silentOn;
    const char *message;
    size_t sent;
  } cases[] = {
      {"set_system_name",
       "2:The print server did not answer within 2 s. The print server may have taken the setting all the same. "
       "Refresh to see what it has now?",
       1},
      {"set_recvtimeout",
       "2:The print server did not answer within 2 s. The print server may have taken the setting all the same. "
       "Refresh to see what it has now?",
       4},
      {"set_reboot",
       "2:The print server did not answer within 2 s. The print server may have taken the setting all the same. "
       "Refresh to see what it has now?",
       3},
      {"set_mDNS_enable",
       "2:The print server did not answer within 2 s. The print server may have taken the setting all the same. "
       "Refresh to see what it has now?",
       4},
  };
  for (const auto &c : cases) {
    usbtest::FakeUsbTree tree;
    const std::string link = tree.NodePath("lp0").toStdString() + ".pty";
    // The box answers every command except c.silentOn.
    Boxsim box("127.0.0.49", {"--usb-symlink", link, "--misbehave", "silent", "--misbehave-only", c.silentOn});
    ASSERT_TRUE(box.ready()) << box.Output();
    // Here the device is present before the window exists, so the test only waits for the first
    // poll to mark panel 0.
    tree.AddDevice("1-1", "0525", "a4a8", "lp0", link);
    app::AppLinks::SetUsbPaths(tree.paths());
    MessageRecorder rec;
    // The single queued answer is Cancel, for the question whether to Refresh.
    rec.Answer({util::kMsgResultCancel});  // no Refresh
    app::MainWindow w;
    w.firstConnectTimer->stop();
    w.show();
    ASSERT_TRUE(
        testsupport::WaitUntil([&] { return w.PanelText(0) == QStringLiteral("USB"); }, std::chrono::seconds(3)));
    w.ConnectTo(protocol::LinkKind::Usb, QString());
    testsupport::SetFieldText(w, QStringLiteral("edt_name"), QStringLiteral("Kept"));
    // Only the name and the receive time-out are changed; the other settings go out with the
    // values the page already holds.
    testsupport::SetFieldText(w, QStringLiteral("edt_recv_timeout"), QStringLiteral("20"));
    // btn2 starts the Save.
    w.findChild<QPushButton *>(QStringLiteral("btn2"))->click();
    EXPECT_TRUE(testsupport::WaitUntilIdle(w));
    EXPECT_EQ(rec.Summary(), QString::fromLatin1(c.message)) << c.silentOn;
    const auto requests = box.Requests();
    ASSERT_EQ(requests.size(), c.sent) << c.silentOn;
    // The request list is checked only when all four commands were sent. The last one is then the
    // discovery setting, with "0" for the page's Disabled.
    if (c.sent == 4) {
      EXPECT_EQ(requests[3], R"({"cmd":"set_mDNS_enable","mDNS":"0"})");
    }
    // The paths are reset on every pass because each pass builds a new tree.
    app::AppLinks::SetUsbPaths(links::UsbPaths{});
  }
}
