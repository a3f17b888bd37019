// The catalogue's request texts and the exchange's rules per link, through
// links that record and answer from a script.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <functional>

#include "FakeLinks.h"
#include "protocol/ComPacket.h"
#include "protocol/Commands.h"
#include "util/ErrorReport.h"

using namespace ComPacket;

namespace {

const TNetInfo kNet{1, QStringLiteral("192.168.1.20"), QStringLiteral("255.255.255.0"),
                    QStringLiteral("192.168.1.1"), QStringLiteral("8.8.8.8")};

struct RequestRow {
  const char* name;
  std::function<bool(int way)> call;
  const char* expected;
};

std::vector<RequestRow> Requests() {
  static QString u;
  static QByteArray n;
  return {
      {"get_system_info", [](int w) { return get_system_info(w, u); }, R"({"cmd":"get_system_info"})"},
      {"get_network_info", [](int w) { return get_network_info(w, u); }, R"({"cmd":"get_network_info"})"},
      {"get_wlan_ap_by_iwlist", [](int w) { return get_wlan_ap_by_iwlist(w, u); }, R"({"cmd":"get_wlan_ap_by_iwlist"})"},
      {"get_usb_path", [](int w) { return get_usb_path(w, u); }, R"({"cmd":"get_usb_path"})"},
      {"system_reboot", [](int w) { return system_reboot(w, u); }, R"({"cmd":"reboot"})"},
      {"set_system_name", [](int w) { return set_system_name(w, n, "Office 2"); },
       R"({"cmd":"set_system_name","name":"Office 2"})"},
      {"set_printmode", [](int w) { return set_printmode(w, u, 2); }, R"({"cmd":"set_printmode","printmode":"2"})"},
      {"set_autoreboot", [](int w) { return set_autoreboot(w, n, 7); }, R"({"cmd":"set_reboot","reboot":"7"})"},
      {"set_recvtimeout", [](int w) { return set_recvtimeout(w, n, -1); },
       R"({"cmd":"set_recvtimeout","recvtimeout":"-1"})"},
      {"set_heartbeat", [](int w) { return set_heartbeat(w, u, 1); }, R"({"cmd":"set_heartbeat","heartbeat":"1"})"},
      {"set_eth0_mac", [](int w) { return set_eth0_mac(w, u, "00:11:22:33:44:55"); },
       R"({"cmd":"set_eth0_mac","mac":"00:11:22:33:44:55"})"},
      {"set_eth1_mac", [](int w) { return set_eth1_mac(w, u, "66:77:88:99:AA:BB"); },
       R"({"cmd":"set_eth1_mac","mac":"66:77:88:99:AA:BB"})"},
      {"set_usb_port", [](int w) { return set_usb_port(w, u, {9103, 9100, 9101, -2147483647 - 1}); },
       R"({"cmd":"set_usb_port","port0":"9103","port1":"9100","port2":"9101","port3":"-2147483648"})"},
      {"set_usb_path",
       [](int w) {
         return set_usb_path(w, u, {QStringLiteral("/dev/usb/lp0"), QStringLiteral("a"), QString(), QStringLiteral("d")});
       },
       R"({"cmd":"set_usb_path","usb0":"/dev/usb/lp0","usb1":"a","usb2":"","usb3":"d"})"},
      {"set_eth0_config", [](int w) { return set_eth0_config(w, u, kNet); },
       R"({"cmd":"set_eth0_config","dhcp":"1","ip":"192.168.1.20","mask":"255.255.255.0","gateway":"192.168.1.1","dns":"8.8.8.8"})"},
      {"set_eth1_config", [](int w) { return set_eth1_config(w, u, TNetInfo{}); },
       R"({"cmd":"set_eth1_config","dhcp":"0","ip":"","mask":"","gateway":"","dns":""})"},
      {"set_wlan_config",
       [](int w) {
         return set_wlan_config(w, u, false, QStringLiteral("4D79"), QStringLiteral("secret"),
                                QStringLiteral("aa:bb:cc:dd:ee:ff"), kNet);
       },
       R"({"cmd":"set_wlan_config","utf8":"0","ssid":"4D79","bssid":"aa:bb:cc:dd:ee:ff","password":"secret","dhcp":"1","ip":"192.168.1.20","mask":"255.255.255.0","gateway":"192.168.1.1","dns":"8.8.8.8"})"},
      {"set_wlan_restart", [](int w) { return set_wlan_restart(w, u); }, R"({"cmd":"set_wlan_restart"})"},
      {"set_mDNS_enable", [](int w) { return set_mDNS_enable(w, n, 1); }, R"({"cmd":"set_mDNS_enable","mDNS":"1"})"},
  };
}

// Every command, on every link: the text handed to the link (framed on USB
// and TCP, bare on MQTT).
TEST(Commands, RequestTextsOnEveryLink) {
  fakes::InstalledFakes links;
  const auto rows = Requests();
  ASSERT_EQ(rows.size(), 19u);
  for (const auto& r : rows) {
    const QByteArray text(r.expected);
    const QByteArray frame = fakes::HandFrame(text);
    ASSERT_TRUE(r.call(kWayUsb)) << r.name;
    EXPECT_EQ(links.usb.calls.written, frame) << r.name << " over USB";
    EXPECT_EQ(links.usb.calls.timeoutMs, std::string(r.name) == "get_wlan_ap_by_iwlist" ? 20000u : 2000u) << r.name;
    ASSERT_TRUE(r.call(kWayNetwork)) << r.name;
    EXPECT_EQ(links.net.calls.written, frame) << r.name << " over TCP";
    ASSERT_TRUE(r.call(kWayInternet)) << r.name;
    EXPECT_EQ(links.mqtt.calls.written, text) << r.name << " over MQTT";
    ASSERT_TRUE(r.call(7)) << r.name << ": other ways take the MQTT path";
  }
  // Replies may be as long as the header's 16-bit size allows.
  EXPECT_EQ(links.usb.calls.capacity, 8u + 65535u);
  EXPECT_EQ(links.net.calls.capacity, 8u + 65535u);
  EXPECT_EQ(links.mqtt.calls.capacity, 65535u) << "an MQTT reply must fit behind the header";
}

TEST(Commands, TextArgumentsAreEscaped) {
  fakes::InstalledFakes links;
  QByteArray n;
  QString u;
  struct Row {
    std::function<void()> call;
    QByteArray expected;
  } rows[] = {
      {[&] { set_system_name(1, n, "a\"b\\c"); }, R"({"cmd":"set_system_name","name":"a\"b\\c"})"},
      // no member injection
      {[&] { set_system_name(1, n, "x\",\"cmd\":\"reboot"); },
       R"({"cmd":"set_system_name","name":"x\",\"cmd\":\"reboot"})"},
      {[&] { set_system_name(1, n, QByteArray("t\tn\nr\rb\bf\fz\x01" "e\x1f", 14)); },
       R"({"cmd":"set_system_name","name":"t\tn\nr\rb\bf\fz\u0001e\u001f"})"},
      {[&] { set_system_name(1, n, QByteArray("nul\0x", 5)); }, R"({"cmd":"set_system_name","name":"nul\u0000x"})"},
      // everything else byte for byte: '/', DEL, Latin-1 and UTF-8 bytes
      {[&] { set_system_name(1, n, "a/b\x7f\xe9"); }, "{\"cmd\":\"set_system_name\",\"name\":\"a/b\x7f\xe9\"}"},
      {[&] { set_eth0_mac(1, u, "\"}"); }, R"({"cmd":"set_eth0_mac","mac":"\"}"})"},
      {[&] {
         set_wlan_config(1, u, true, QStringLiteral("Caf\u00e9 \"1\""), QStringLiteral("p\\w"), QString(),
                         TNetInfo{0, QStringLiteral("1\n"), {}, {}, {}});
       },
       "{\"cmd\":\"set_wlan_config\",\"utf8\":\"1\",\"ssid\":\"Caf\xc3\xa9 \\\"1\\\"\",\"bssid\":\"\","
       "\"password\":\"p\\\\w\",\"dhcp\":\"0\",\"ip\":\"1\\n\",\"mask\":\"\",\"gateway\":\"\",\"dns\":\"\"}"},
      {[&] { set_usb_path(1, u, {QStringLiteral("\u4e2d"), QStringLiteral("\\"), {}, {}}); },
       "{\"cmd\":\"set_usb_path\",\"usb0\":\"\xe4\xb8\xad\",\"usb1\":\"\\\\\",\"usb2\":\"\",\"usb3\":\"\"}"},
  };
  for (const auto& r : rows) {
    r.call();
    EXPECT_EQ(links.net.calls.written.mid(8).toStdString(), r.expected.toStdString());
  }
}

// The reply text: payload from offset 8 to the first zero; the header is
// never examined (a wrong checksum or size is taken as it is).
TEST(Commands, ReplyTextRules) {
  fakes::InstalledFakes links;
  QString u;
  QByteArray n;
  struct Row {
    QByteArray wire;
    QString expected;
  } rows[] = {
      {fakes::HandFrame(R"({"name":"A"})"), QStringLiteral(R"({"name":"A"})")},
      {fakes::HandFrame(QByteArray("{\"a\":1}\0{\"b\":2}", 15)), QStringLiteral(R"({"a":1})")},
      {QByteArray::fromHex("55AA0200FFFFFFFF") + "{}", QStringLiteral("{}")},         // wrong size and crc
      {QByteArray::fromHex("0000000000000000") + "xyz", QStringLiteral("xyz")},      // no magic
      {fakes::HandFrame(""), QString()},
      {QByteArray(), QString()},                                                   // nothing within the wait
      {QByteArray(5, 'x'), QString()},                                             // shorter than a header
      {fakes::HandFrame("Caf\xc3\xa9 \xe4\xb8\xad"), QStringLiteral("Caf\u00e9 \u4e2d")},  // UTF-8 decoded
  };
  for (const auto& r : rows) {
    links.net.reply = r.wire;
    u = QStringLiteral("stale");
    ASSERT_TRUE(get_system_info(kWayNetwork, u));
    EXPECT_EQ(u, r.expected) << r.wire.toHex(' ').constData();
  }
  links.net.reply = fakes::HandFrame("Caf\xc3\xa9");
  ASSERT_TRUE(set_system_name(kWayNetwork, n, "x"));
  EXPECT_EQ(n, QByteArray("Caf\xc3\xa9")) << "narrow replies keep their bytes";
}

TEST(Commands, ReplyFillingTheWholeBufferEndsAtItsEnd) {
  fakes::InstalledFakes links;
  links.net.reply = fakes::HandFrame(QByteArray(65535, 'r'));
  QString u;
  ASSERT_TRUE(get_system_info(kWayNetwork, u));
  EXPECT_EQ(u.size(), 65535);
}

TEST(Commands, RebootLeavesRetAlone) {
  fakes::InstalledFakes links;
  links.net.reply = fakes::HandFrame(R"({"result":"ok"})");
  links.usb.reply = links.net.reply;
  links.mqtt.reply = R"({"result":"ok"})";
  for (int way : {kWayUsb, kWayNetwork, kWayInternet}) {
    QString u = QStringLiteral("before");
    EXPECT_TRUE(system_reboot(way, u));
    EXPECT_EQ(u, QStringLiteral("before"));
  }
}

// USB: success is a whole reply frame within the wait, except for the two
// WLAN commands; without a reply ret keeps its value.
TEST(Commands, UsbSuccessRules) {
  fakes::InstalledFakes links;
  links.usb.answers = false;
  QString u = QStringLiteral("kept");
  EXPECT_FALSE(get_network_info(kWayUsb, u));
  EXPECT_EQ(u, QStringLiteral("kept"));
  EXPECT_EQ(links.usb.calls.order, (std::vector<std::string>{"open", "write", "read", "close"}));
  EXPECT_TRUE(set_wlan_restart(kWayUsb, u));
  EXPECT_TRUE(set_wlan_config(kWayUsb, u, true, {}, {}, {}, {}));
  EXPECT_EQ(u, QStringLiteral("kept"));

  links.usb.answers = true;
  links.usb.reply = fakes::HandFrame(R"({"eth0":{}})");
  EXPECT_TRUE(get_network_info(kWayUsb, u));
  EXPECT_EQ(u, QStringLiteral(R"({"eth0":{}})"));
}

// Network and Internet: a link that does not open ends the command with
// false at once; nothing is written and ret stays. Every command, the WLAN
// ones included.
TEST(Commands, LinkThatDoesNotOpen) {
  fakes::InstalledFakes links;
  links.net.opens = false;
  links.mqtt.opens = false;
  for (const auto& r : Requests()) {
    links.net.calls = {};
    links.mqtt.calls = {};
    EXPECT_FALSE(r.call(kWayNetwork)) << r.name;
    EXPECT_FALSE(r.call(kWayInternet)) << r.name;
    EXPECT_EQ(links.net.calls.order, std::vector<std::string>{"open"}) << r.name;
    EXPECT_EQ(links.mqtt.calls.order, std::vector<std::string>{"open"}) << r.name;
  }
  QString u = QStringLiteral("kept");
  get_system_info(kWayNetwork, u);
  EXPECT_EQ(u, QStringLiteral("kept"));
  // the new frame is in the send buffer, the receive buffer is zero
  EXPECT_EQ(SendPacketBuffer[0], 0x55);
  EXPECT_EQ(RecvPacketBuffer[8], 0);
}

TEST(Commands, MqttReplyIsLaidOutAsAFrame) {
  fakes::InstalledFakes links;
  links.mqtt.reply = QByteArray(300, 'm');
  QString u;
  ASSERT_TRUE(get_usb_path(kWayInternet, u));
  // 00 00, size 300 = 2C 01, four zero bytes, then the text
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(RecvPacketBuffer), 8).toHex(' '),
            QByteArray("00 00 2c 01 00 00 00 00"));
  EXPECT_EQ(u, QString(300, QLatin1Char('m')));
  EXPECT_EQ(links.mqtt.calls.order, (std::vector<std::string>{"open", "write", "read", "close"}));
}

// A link that claims more than it was given room for is not believed.
TEST(Commands, MqttLengthBeyondCapacityIsCut) {
  fakes::InstalledFakes links;
  links.mqtt.reply = QByteArray(4088, 'q');
  links.mqtt.claimLen = 70000;
  QString u;
  ASSERT_TRUE(get_usb_path(kWayInternet, u));
  EXPECT_EQ(u.size(), 4088);
  EXPECT_EQ(RecvPacketBuffer[2] | (RecvPacketBuffer[3] << 8), 0xFFFF);
}

TEST(Commands, MissingLinkIsAnError) {
  const Links previous = SetLinks({});
  QString u;
  for (int way : {kWayUsb, kWayNetwork, kWayInternet}) {
    try {
      get_system_info(way, u);
      ADD_FAILURE() << "way " << way << " ran without a link";
    } catch (const SFunc::AppError& e) {
      EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("No "))) << e.what();
    }
  }
  EXPECT_FALSE(ExchangeInProgress());
  SetLinks(previous);
}

// A link error passes through and the close step does not run; the guard
// is released, so the next command runs.
TEST(Commands, LinkErrorPassesThrough) {
  struct Throwing : fakes::FakeNet {
    bool ReadNet(uint8_t*, uint32_t, uint32_t&) override { throw SFunc::AppError(QStringLiteral("closed")); }
  } net;
  const Links previous = SetLinks({nullptr, &net, nullptr});
  QString u;
  EXPECT_THROW(get_system_info(kWayNetwork, u), SFunc::AppError);
  EXPECT_EQ(net.calls.order, (std::vector<std::string>{"open", "write"}));
  EXPECT_FALSE(ExchangeInProgress());
  SetLinks(previous);
}

// While a USB command waits (its wait runs the event loop), a timer starts
// a second command: it is refused, and the first one finishes untouched.
TEST(Commands, SecondCommandDuringAWaitIsRefused) {
  fakes::InstalledFakes links;
  links.usb.reply = fakes::HandFrame(R"({"name":"first"})");
  QString refusal;
  bool inProgressSeen = false;
  int netCallsDuring = -1;
  links.usb.duringRead = [&] {
    QEventLoop wait;
    QTimer::singleShot(0, [&] {
      inProgressSeen = ExchangeInProgress();
      QString other;
      try {
        get_network_info(kWayNetwork, other);
      } catch (const SFunc::AppError& e) {
        refusal = QString::fromUtf8(e.what());
      }
      netCallsDuring = int(links.net.calls.order.size());
      wait.quit();
    });
    QTimer deadline;
    QObject::connect(&deadline, &QTimer::timeout, &wait, &QEventLoop::quit);
    deadline.start(2000);
    wait.exec();
  };
  QString u;
  ASSERT_TRUE(get_system_info(kWayUsb, u));
  EXPECT_TRUE(inProgressSeen);
  EXPECT_EQ(refusal, QStringLiteral("Another command to the print server is still running; please wait for it to finish"));
  EXPECT_EQ(netCallsDuring, 0) << "the refused command reached its link";
  EXPECT_EQ(links.usb.calls.written.mid(8), QByteArray(R"({"cmd":"get_system_info"})"));
  EXPECT_EQ(u, QStringLiteral(R"({"name":"first"})"));
  EXPECT_FALSE(ExchangeInProgress());
}

}  // namespace
