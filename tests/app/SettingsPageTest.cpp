/*
 * Drives the main window's settings pages against a simulated print server and checks three
 * things: the exact JSON commands the server receives, the messages the tool shows, and what a
 * Refresh reads back into the fields. MessageRecorder captures each message as "kind:text", with
 * one line per message in Summary(), and feeds back queued answers in order. Page builds and shows
 * a window, stops its first-connect timer so no connection happens on its own, and connects to the
 * given address. Page::Click waits for the window to go idle, so each request has finished before
 * the next check. RecordingShell stands in for the desktop while it exists.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "Boxsim.h"
#include "MessageRecorder.h"
#include "ModalDriver.h"
#include "WindowIdle.h"
#include "app/MainWindow.h"
#include "platform/DesktopShell.h"
#include "util/MsgDlg.h"

using testsupport::Boxsim;
using testsupport::MessageRecorder;

namespace {

// Asked after new addresses were saved over the network; the tests say no.
const QString kRestartQuestion = QStringLiteral(
    "2:The new addresses take effect when the print server "
    "restarts. Restart it now? The tool then looks for "
    "it on the network for up to 90 seconds.");

// Each Page owns a fresh window, so state carried over from one case never reaches the next.
struct Page {
  explicit Page(const std::string &address) {
    // Stopped before ConnectTo so that only the explicit connection below is made.
    w.firstConnectTimer->stop();
    w.show();
    w.ConnectTo(protocol::LinkKind::Network, QString::fromStdString(address));
  }
  void Set(QLineEdit *edit, const QString &text) { edit->setText(text); }
  void Choose(QComboBox *list, int index) { list->setCurrentIndex(index); }
  void Click(QPushButton *button) {
    button->click();
    // A click that leaves work running fails here, naming the button, instead of surfacing as a
    // wrong count further on.
    EXPECT_TRUE(testsupport::WaitUntilIdle(w)) << button->objectName().toStdString();
  }
  QString Field(const QLineEdit *edit) const { return edit->text(); }
  app::MainWindow w;
  // Declared after w, so w is built before Controls() is called on it; swapping the two members
  // would read an unbuilt window.
  const settings::PageControls &c = w.Controls();
};

// Records what would have been started on the desktop.
struct RecordingShell : platform::DesktopShell {
  // Installs itself in the initializer and keeps the shell it replaced, so nested shells restore
  // in reverse order.
  RecordingShell() : previous(platform::SetDesktopShell(this)) {}
  ~RecordingShell() override { platform::SetDesktopShell(previous); }
  // Records the address and reports success without starting anything.
  bool StartPingConsole(const QString &address, QString *) override {
    consoles.append(address);
    return true;
  }
  bool OpenUrl(const QUrl &url) override {
    urls.append(url.toString());
    return true;
  }
  platform::DesktopShell *previous;
  QStringList consoles, urls;
};

using Requests = std::vector<std::string>;

}  // namespace

TEST(SystemPage, SaveSendsTheFourSettingsAndRefreshShowsThem) {
  Boxsim box("127.0.0.51");
  ASSERT_TRUE(box.ready()) << box.Output();
  MessageRecorder rec;
  Page page(box.address());
  // The embedded quotes check that the name is escaped inside the JSON rather than breaking it.
  page.Set(page.c.name, QStringLiteral("Front \"desk\""));
  page.Set(page.c.receiveTimeout, QStringLiteral("45"));
  page.Choose(page.c.autoRestart, 3);
  page.Choose(page.c.macDiscovery, 1);
  page.Click(page.c.saveSystem);
  EXPECT_TRUE(rec.messages().empty()) << rec.Summary().toStdString();
  // The four settings go out as four commands in this order, each value sent as a string, e.g.
  // recvtimeout "45" and reboot "3".
  EXPECT_EQ(box.Requests(),
            (Requests{R"({"cmd":"set_system_name","name":"Front \"desk\""})",
                      R"({"cmd":"set_recvtimeout","recvtimeout":"45"})", R"({"cmd":"set_reboot","reboot":"3"})",
                      R"({"cmd":"set_mDNS_enable","mDNS":"1"})"}));
  // Fields are blanked first so that the checks below can only pass if the Refresh filled them
  // from the box.
  page.Set(page.c.name, QString());
  page.Choose(page.c.autoRestart, 0);
  page.Click(page.c.refresh);
  EXPECT_EQ(page.Field(page.c.name), QStringLiteral("Front \"desk\""));
  EXPECT_EQ(page.Field(page.c.receiveTimeout), QStringLiteral("45"));
  EXPECT_EQ(page.c.autoRestart->currentIndex(), 3);
  EXPECT_EQ(page.c.macDiscovery->currentIndex(), 1);
}

TEST(SystemPage, SaveValidation) {
  Boxsim box("127.0.0.52");
  ASSERT_TRUE(box.ready()) << box.Output();
  const struct {
    const char *name;
    const char *timeout;
    size_t sent;
    const char *message;
  } cases[] = {
      {"", "0", 0, "3:Device name cannot be empty"},
      {"n", "300", 1,
       "3:The timeout time of receiving data is input incorrectly, please "
       "enter a value between 0 and 255"},
      {"n", "-1", 1,
       "3:The timeout time of receiving data is input incorrectly, please "
       "enter a value between 0 and 255"},
      {"n", "abc", 1,
       "3:The timeout time of receiving data is input incorrectly, please "
       "enter a value between 0 and 255"},
  };
  // The server is shared by all cases, so each case counts only the requests added since the
  // previous one.
  size_t before = 0;
  for (const auto &c : cases) {
    MessageRecorder rec;
    Page page(box.address());
    page.Set(page.c.name, QString::fromLatin1(c.name));
    page.Set(page.c.receiveTimeout, QString::fromLatin1(c.timeout));
    page.Click(page.c.saveSystem);
    EXPECT_EQ(rec.Summary(), QString::fromLatin1(c.message)) << c.name << "/" << c.timeout;
    EXPECT_EQ(box.Requests().size() - before, c.sent) << c.timeout;
    before = box.Requests().size();
  }
}

TEST(SystemPage, RebootAsksFirst) {
  Boxsim box("127.0.0.53");
  ASSERT_TRUE(box.ready()) << box.Output();
  MessageRecorder rec;
  Page page(box.address());
  // The first answer stops the restart, leaving the server untouched; the second lets the reboot
  // command go out.
  rec.Answer({2, 1});
  page.Click(page.c.reboot);
  EXPECT_TRUE(box.Requests().empty());
  page.Click(page.c.reboot);
  EXPECT_EQ(box.Requests(), (Requests{R"({"cmd":"reboot"})"}));
  EXPECT_EQ(rec.Summary(), QStringLiteral("2:Are you sure you want to restart the print server?\n"
                                          "2:Are you sure you want to restart the print server?"));
}

TEST(NetworkPage, SavesValidateFixedAddressesOnly) {
  Boxsim box("127.0.0.54");
  ASSERT_TRUE(box.ready()) << box.Output();
  MessageRecorder rec;
  Page page(box.address());
  const auto fill = [&](const char *eth, int dhcp, const char *ip, const char *mask, const char *gw, const char *dns) {
    const settings::AddressControls &a = QByteArray(eth) == "eth0" ? page.c.eth0 : page.c.eth1;
    a.mode->setCurrentIndex(dhcp);
    a.ip->setText(QString::fromLatin1(ip));
    a.mask->setText(QString::fromLatin1(mask));
    a.gateway->setText(QString::fromLatin1(gw));
    a.dns->setText(QString::fromLatin1(dns));
  };
  // One message covers every bad address field, whichever field is wrong.
  const QString refused = QStringLiteral("3:The entered IP/mask/gateway/DNS is incorrect, please re-enter");

  // Neither fixed-address save reaches the server: eth0 lacks a DNS, and eth1 has the all-ones
  // mask 255.255.255.255.
  fill("eth0", 0, "192.168.1.20", "255.255.255.0", "192.168.1.1", "");
  page.Click(page.c.eth0.save);
  EXPECT_EQ(rec.Summary(), refused);
  fill("eth1", 0, "192.168.2.20", "255.255.255.255", "192.168.2.1", "8.8.8.8");
  page.Click(page.c.eth1.save);
  EXPECT_TRUE(box.Requests().empty());

  rec.Clear();
  // The answers are used in order: decline the first restart question, acknowledge the eth1
  // notice, decline the second restart question.
  rec.Answer({util::kMsgResultCancel, util::kMsgResultOk, util::kMsgResultCancel});  // no restarts
  // In DHCP mode the empty address fields pass validation and are sent as empty strings.
  fill("eth0", 1, "", "", "", "");
  page.Click(page.c.eth0.save);  // DHCP: sent as it stands, success shown in the progress window
  fill("eth1", 0, "192.168.2.20", "255.255.255.0", "192.168.2.1", "192.168.2.1");
  page.Click(page.c.eth1.save);
  // After each save the box is asked for its serial, to follow it after the
  // restart that is offered.
  EXPECT_EQ(rec.Summary(), kRestartQuestion +
                               QStringLiteral("\n1:After the setting is completed, it will take "
                                              "effect after restarting the print server\n") +
                               kRestartQuestion);
  // Each save is followed by get_system_info even though both restarts were declined.
  EXPECT_EQ(
      box.Requests(),
      (Requests{
          R"({"cmd":"set_eth0_config","dhcp":"1","ip":"","mask":"","gateway":"","dns":""})",
          R"({"cmd":"get_system_info"})",
          R"({"cmd":"set_eth1_config","dhcp":"0","ip":"192.168.2.20","mask":"255.255.255.0","gateway":"192.168.2.1","dns":"192.168.2.1"})",
          R"({"cmd":"get_system_info"})"}));
}

TEST(NetworkPage, SaveOverALinkThatCannotOpenFails) {
  MessageRecorder rec;
  // Nothing listens on this address, so the save fails at the link itself, not on an answer from
  // the server.
  Page page("127.0.0.59");  // nothing listens here
  page.Choose(page.c.eth1.mode, 1);
  page.Click(page.c.eth1.save);
  // One warning, that the box cannot be reached.
  ASSERT_EQ(rec.messages().size(), 1u) << rec.Summary().toStdString();
  EXPECT_EQ(rec.messages()[0].text, QStringLiteral("The print server you want to connect to cannot be "
                                                   "connected or is not in the same network "
                                                   "segment, please check and try again"));
}

TEST(NetworkPage, CheckIpStatusAndPingConsole) {
  MessageRecorder rec;
  RecordingShell shell;
  // Checking and pinging need no link to the server, so an empty address followed by a USB
  // connection is enough.
  Page page("");
  page.w.ConnectTo(protocol::LinkKind::Usb,
                   QString());  // neither needs a link to the box
  const struct {
    const settings::AddressControls &iface;
    const char *address;
    const char *message;
  } cases[] = {
      {page.c.eth1, "192.168.1.300", "3:Please enter the correct IP address"},
      {page.c.wlan, "", "3:Please enter the correct IP address"},
      {page.c.eth0, "127.0.0.1", "3:The [127.0.0.1] address you checked is active"},
      {page.c.eth1, "127.0.0.1", "3:The IP address is occupied, please re-enter a new IP"},
  };
  for (const auto &c : cases) {
    rec.Clear();
    page.Set(c.iface.ip, QString::fromLatin1(c.address));
    page.Click(c.iface.check);
    EXPECT_EQ(rec.Summary(), QString::fromLatin1(c.message))
        << c.iface.check->objectName().toStdString() << " " << c.address;
    // Ping is clicked in every case, but only the two valid addresses reach the console list.
    page.Click(c.iface.ping);
  }
  EXPECT_EQ(shell.consoles, (QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1")}));
}

TEST(PingConsole, AddressTravelsAsItsOwnArgument) {
  const platform::ConsoleCommand c = platform::PingConsoleCommand(QStringLiteral("192.168.1.20"));
  // PingConsoleCommand returns an empty program when no terminal is found, so the check cannot run
  // there.
  if (c.program.isEmpty()) GTEST_SKIP() << "no terminal installed";
  EXPECT_EQ(c.arguments.last(), QStringLiteral("192.168.1.20"));
  // The address is the last argument on its own and is never joined into a command string.
  EXPECT_FALSE(c.arguments.join(QLatin1Char(' ')).contains(QStringLiteral("ping 192")));
}

TEST(WifiPage, OldFirmwareIsOfferedTheEarlierToolAndNothingIsSent) {
  // The version reported by the server is what makes the tool refuse the scan below.
  Boxsim box("127.0.0.55", {"--software", "20220331.1"});
  ASSERT_TRUE(box.ready()) << box.Output();
  MessageRecorder rec;
  RecordingShell shell;
  Page page(box.address());
  page.Click(page.c.refresh);
  ASSERT_TRUE(page.Field(page.c.version).startsWith(QStringLiteral("20220331.1 ")));
  rec.Clear();
  // The first answer declines the download and the second accepts it, so only one URL is opened.
  rec.Answer({2, 1});
  page.Click(page.c.scanWifi);
  page.Click(page.c.scanWifi);
  const QString q = QStringLiteral(
      "2:The product software version is relatively low, please use the veru2 "
      "configuration tool to set, \r Do you need to "
      "download it now?");
  EXPECT_EQ(rec.Summary(), q + QLatin1Char('\n') + q);
  EXPECT_EQ(shell.urls.size(), 1);
  EXPECT_TRUE(shell.urls.value(0).endsWith(QStringLiteral("/upload/software/veru2.zip")));
  // Both requests come from the Refresh; the scans send nothing.
  EXPECT_EQ(box.Requests().size(), 2u);  // the Refresh only
}

TEST(WifiPage, ScanListsNetworksAndSaveSendsTheChosenOne) {
  Boxsim box(
      "127.0.0.56",
      {"--reply", R"(get_wlan_ap_by_iwlist={"ap":[{"ssid":"4F6666696365","mac":"00:11:22:33:44:55","signal":"-40"},)"
                  R"({"ssid":"","mac":"aa:bb","signal":"-70"},{"ssid":"C3","mac":"cc","signal":-80},)"
                  R"({"ssid":"E5AEB6","mac":"dd","signal":"-50"}]})"});
  ASSERT_TRUE(box.ready()) << box.Output();
  MessageRecorder rec;
  Page page(box.address());
  // Saving before any scan is refused, because no network has been chosen yet.
  page.Click(page.c.wlan.save);
  EXPECT_EQ(rec.Summary(), QStringLiteral("3:Please click \"Scan nearby WIFI\" and select the "
                                          "name of the WIFI you need to connect to"));
  rec.Clear();
  page.Click(page.c.scanWifi);
  auto *list = page.c.networks;
  list->hidePopup();
  EXPECT_TRUE(rec.messages().empty()) << rec.Summary().toStdString();
  ASSERT_EQ(list->count(), 4);
  EXPECT_EQ(list->itemText(0), QStringLiteral("Office (00:11:22:33:44:55)"));
  // An entry with an empty ssid is listed as "unknown" followed by its MAC address.
  EXPECT_EQ(list->itemText(1), QStringLiteral("unknown (aa:bb)"));
  EXPECT_EQ(list->itemText(2), QString::fromLatin1("\xc3 (cc)"));
  EXPECT_EQ(list->itemText(3), QString::fromUtf8("\xe5\xae\xb6 (dd)"));
  EXPECT_EQ(list->currentIndex(), 0);
  ASSERT_EQ(page.w.scannedNetworks.size(), 4u);
  // The server sent this signal as a number, and the scanned list keeps it as the string "-80".
  EXPECT_EQ(page.w.scannedNetworks[2].signal, QStringLiteral("-80"));

  // No Refresh yet: the address mode is unknown and nothing is sent.
  list->setCurrentIndex(1);
  page.Set(page.c.password, QStringLiteral("pa\"ss"));
  page.Click(page.c.wlan.save);
  // With no Refresh the address mode was never read, so a save without choosing one is refused.
  EXPECT_EQ(rec.Summary(), QStringLiteral("3:Please select how to obtain an IP "
                                          "address for the WIFI connection"));
  rec.Clear();
  rec.Answer({util::kMsgResultOk, util::kMsgResultCancel});
  page.Choose(page.c.wlan.mode, 1);
  page.Click(page.c.wlan.save);
  EXPECT_EQ(rec.Summary(), QStringLiteral("1:After the setting is completed, it will take "
                                          "effect after restarting the print server\n") +
                               kRestartQuestion);
  const auto requests = box.Requests();
  ASSERT_GE(requests.size(), 2u);
  // The save is second to last because a get_system_info follows it, as on the network page.
  EXPECT_EQ(
      requests[requests.size() - 2],
      R"({"cmd":"set_wlan_config","utf8":"1","ssid":"","bssid":"aa:bb","password":"pa\"ss","dhcp":"1","ip":"","mask":"","gateway":"","dns":""})");
}

TEST(WifiPage, AnEmptyScanSaysSoAndEmptiesTheList) {
  Boxsim box("127.0.0.66", {"--reply", R"(get_wlan_ap_by_iwlist={"ap":[]})"});
  ASSERT_TRUE(box.ready()) << box.Output();
  MessageRecorder rec;
  Page page(box.address());
  // The list is filled beforehand so the test can see an empty scan clear both the list and
  // scannedNetworks.
  page.w.scannedNetworks = {{"41", "m", "-1", "A (m)"}};
  page.Click(page.c.scanWifi);
  EXPECT_EQ(rec.Summary(), QStringLiteral("3:No nearby WIFI hotspots found, please try again."));
  auto *list = page.c.networks;
  list->hidePopup();
  EXPECT_EQ(list->count(), 0);
  EXPECT_TRUE(page.w.scannedNetworks.empty());
}

TEST(WifiPage, FailedScanKeepsTheEarlierNetworks) {
  MessageRecorder rec;
  Page page("127.0.0.58");  // nothing answers: the link cannot open
  // The same pre-filled entry must survive here, because a scan whose link fails changes nothing.
  page.w.scannedNetworks = {{"41", "m", "-1", "A (m)"}};
  page.Click(page.c.scanWifi);
  ASSERT_EQ(rec.messages().size(), 1u) << rec.Summary().toStdString();
  EXPECT_EQ(rec.messages()[0].text, QStringLiteral("The print server you want to connect to cannot be "
                                                   "connected or is not in the same network "
                                                   "segment, please check and try again"));
  auto *list = page.c.networks;
  list->hidePopup();
  EXPECT_EQ(list->count(), 1);
  EXPECT_EQ(list->itemText(0), QStringLiteral("A (m)"));
}

TEST(AdvancedSettings, ShortcutOpensThePromptForAdministrators) {
  MessageRecorder rec;
  testsupport::ModalDriver modal;
  Page page("");
  // The advanced settings start hidden, so reaching them depends on the shortcut.
  EXPECT_TRUE(page.c.advanced->isHidden());
  bool prompted = false;
  modal.Expect<QDialog>([&](QDialog *d) {
    prompted = d->windowTitle() == QStringLiteral("管理员认证");
    // Rejecting the prompt without a code means no further window opens and no message is shown.
    d->reject();  // no code typed: nothing further opens
  });
  page.w.activateWindow();
  // The key click only reaches the shortcut once the window is active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&page.w));
  QTest::keyClick(&page.w, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
  // Bounded at three seconds so a prompt that never opens cannot hang the test.
  testsupport::WaitUntil([&] { return modal.idle(); }, std::chrono::seconds(3));
  EXPECT_TRUE(prompted);
  EXPECT_TRUE(rec.messages().empty()) << rec.Summary().toStdString();
}
