// The catalogue's request texts and the exchange's rules per link, through
// links that record and answer from a script.
#include <gtest/gtest.h>

#include <functional>

#include "FakeLinks.h"
#include "QStringPrint.h"
#include "protocol/Commands.h"

using namespace protocol;

namespace {

// The leading 1 is the DHCP flag: set_eth0_config sends it as "dhcp":"1", and an empty
// AddressSettings sends "0". The set_eth0_config and set_wlan_config rows share this value, so
// changing a field changes both expected texts.
const AddressSettings kNet{1, QStringLiteral("192.168.1.20"), QStringLiteral("255.255.255.0"),
                           QStringLiteral("192.168.1.1"), QStringLiteral("8.8.8.8")};

using protocol::BoxSession;
using protocol::Outcome;
using protocol::Reply;

// The name labels failures and also picks the USB wait, because get_wlan_ap_by_iwlist alone gets
// 20000 ms. The call runs the command on any session. The expected text is the bare JSON, before
// any frame is added.
struct RequestRow {
  const char *name;
  std::function<Reply(BoxSession &)> call;
  const char *expected;
};

// Returns a fresh copy on every call. The count of 19 is asserted in RequestTextsOnEveryLink, so a
// new command needs that number changed too. The wire name can differ from the function name:
// system_reboot sends "reboot" and set_autoreboot sends "set_reboot". Every number goes out as
// quoted decimal text.
std::vector<RequestRow> Requests() {
  return {
      {"get_system_info", [](BoxSession &w) { return get_system_info(w); }, R"({"cmd":"get_system_info"})"},
      {"get_network_info", [](BoxSession &w) { return get_network_info(w); }, R"({"cmd":"get_network_info"})"},
      {"get_wlan_ap_by_iwlist", [](BoxSession &w) { return get_wlan_ap_by_iwlist(w); },
       R"({"cmd":"get_wlan_ap_by_iwlist"})"},
      {"get_usb_path", [](BoxSession &w) { return get_usb_path(w); }, R"({"cmd":"get_usb_path"})"},
      {"system_reboot", [](BoxSession &w) { return system_reboot(w); }, R"({"cmd":"reboot"})"},
      {"set_system_name", [](BoxSession &w) { return set_system_name(w, "Office 2"); },
       R"({"cmd":"set_system_name","name":"Office 2"})"},
      {"set_printmode", [](BoxSession &w) { return set_printmode(w, 2); },
       R"({"cmd":"set_printmode","printmode":"2"})"},
      {"set_autoreboot", [](BoxSession &w) { return set_autoreboot(w, 7); }, R"({"cmd":"set_reboot","reboot":"7"})"},
      {"set_recvtimeout", [](BoxSession &w) { return set_recvtimeout(w, -1); },
       R"({"cmd":"set_recvtimeout","recvtimeout":"-1"})"},
      {"set_heartbeat", [](BoxSession &w) { return set_heartbeat(w, 1); },
       R"({"cmd":"set_heartbeat","heartbeat":"1"})"},
      {"set_eth0_mac", [](BoxSession &w) { return set_eth0_mac(w, "00:11:22:33:44:55"); },
       R"({"cmd":"set_eth0_mac","mac":"00:11:22:33:44:55"})"},
      {"set_eth1_mac", [](BoxSession &w) { return set_eth1_mac(w, "66:77:88:99:AA:BB"); },
       R"({"cmd":"set_eth1_mac","mac":"66:77:88:99:AA:BB"})"},
      {"set_usb_port",
       [](BoxSession &w) {
         // The lowest int is written as a subtraction, because 2147483648 does not fit an int and
         // so cannot be negated as one literal. The expected text shows the port goes out
         // unchecked as "-2147483648".
         return set_usb_port(w, {9103, 9100, 9101, -2147483647 - 1});
       },
       R"({"cmd":"set_usb_port","port0":"9103","port1":"9100","port2":"9101","port3":"-2147483648"})"},
      {"set_usb_path",
       [](BoxSession &w) {
         // The four paths map in order to usb0..usb3, and the null QString goes out as an empty
         // string.
         return set_usb_path(w, {QStringLiteral("/dev/usb/lp0"), QStringLiteral("a"), QString(), QStringLiteral("d")});
       },
       R"({"cmd":"set_usb_path","usb0":"/dev/usb/lp0","usb1":"a","usb2":"","usb3":"d"})"},
      {"set_eth0_config", [](BoxSession &w) { return set_eth0_config(w, kNet); },
       R"({"cmd":"set_eth0_config","dhcp":"1","ip":"192.168.1.20","mask":"255.255.255.0","gateway":"192.168.1.1","dns":"8.8.8.8"})"},
      {"set_eth1_config", [](BoxSession &w) { return set_eth1_config(w, AddressSettings{}); },
       R"({"cmd":"set_eth1_config","dhcp":"0","ip":"","mask":"","gateway":"","dns":""})"},
      {"set_wlan_config",
       [](BoxSession &w) {
         // The arguments come as ssid, password, bssid, but the text puts bssid before password. A
         // false utf8 flag is sent as "0".
         return set_wlan_config(w, false, QStringLiteral("4D79"), QStringLiteral("secret"),
                                QStringLiteral("aa:bb:cc:dd:ee:ff"), kNet);
       },
       R"({"cmd":"set_wlan_config","utf8":"0","ssid":"4D79","bssid":"aa:bb:cc:dd:ee:ff","password":"secret","dhcp":"1","ip":"192.168.1.20","mask":"255.255.255.0","gateway":"192.168.1.1","dns":"8.8.8.8"})"},
      {"set_wlan_restart", [](BoxSession &w) { return set_wlan_restart(w); }, R"({"cmd":"set_wlan_restart"})"},
      {"set_mDNS_enable", [](BoxSession &w) { return set_mDNS_enable(w, 1); },
       R"({"cmd":"set_mDNS_enable","mDNS":"1"})"},
  };
}

// Every command, on every link: the text handed to the link (framed on USB
// and TCP, bare on MQTT) and the wait the USB link is given.
TEST(Commands, RequestTextsOnEveryLink) {
  // Each fake link keeps only its last request, so every check reads written straight after the
  // call that produced it.
  fakes::FakeSessions s;
  const auto rows = Requests();
  // Stops at once if a command is added or removed without this count being updated.
  ASSERT_EQ(rows.size(), 19u);
  for (const auto &r : rows) {
    const QByteArray text(r.expected);
    const QByteArray frame = fakes::HandFrame(text);
    // The USB link is checked first, and its recorded wait is compared before the next call
    // overwrites it.
    ASSERT_TRUE(r.call(s.usb).Ok()) << r.name;
    EXPECT_EQ(s.usbLink->written, frame) << r.name << " over USB";
    // The wait is 20000 ms for the wireless scan and 2000 ms for each other command.
    EXPECT_EQ(s.usbLink->waited.count(), std::string(r.name) == "get_wlan_ap_by_iwlist" ? 20000 : 2000) << r.name;
    ASSERT_TRUE(r.call(s.net).Ok()) << r.name;
    EXPECT_EQ(s.netLink->written, frame) << r.name << " over TCP";
    // Over MQTT the link gets the bare JSON text with no eight-byte header.
    ASSERT_TRUE(r.call(s.mqtt).Ok()) << r.name;
    EXPECT_EQ(s.mqttLink->written, text) << r.name << " over MQTT";
  }
}

// Only the TCP session is used. The comparison skips the first 8 bytes of what was written, which
// is the frame header, and compares the JSON that follows.
TEST(Commands, TextArgumentsAreEscaped) {
  fakes::FakeSessions s;
  struct Row {
    std::function<void()> call;
    QByteArray expected;
  } rows[] = {
      {[&] { set_system_name(s.net, "a\"b\\c"); }, R"({"cmd":"set_system_name","name":"a\"b\\c"})"},
      // no member injection
      {[&] { set_system_name(s.net, "x\",\"cmd\":\"reboot"); },
       R"({"cmd":"set_system_name","name":"x\",\"cmd\":\"reboot"})"},
      {[&] {
         set_system_name(s.net, QByteArray("t\tn\nr\rb\bf\fz\x01"
                                           "e\x1f",
                                           14));
       },
       R"({"cmd":"set_system_name","name":"t\tn\nr\rb\bf\fz\u0001e\u001f"})"},
      {[&] { set_system_name(s.net, QByteArray("nul\0x", 5)); }, R"({"cmd":"set_system_name","name":"nul\u0000x"})"},
      // everything else byte for byte: '/', DEL, Latin-1 and UTF-8 bytes
      {[&] { set_system_name(s.net, "a/b\x7f\xe9"); }, "{\"cmd\":\"set_system_name\",\"name\":\"a/b\x7f\xe9\"}"},
      {[&] { set_eth0_mac(s.net, "\"}"); }, R"({"cmd":"set_eth0_mac","mac":"\"}"})"},
      {[&] {
         // The é goes out as the UTF-8 bytes C3 A9 and the quotes in the SSID are escaped. The
         // empty bssid becomes "". The "\n" inside the ip field is escaped like any other text.
         set_wlan_config(s.net, true, QStringLiteral("Caf\u00e9 \"1\""), QStringLiteral("p\\w"), QString(),
                         AddressSettings{0, QStringLiteral("1\n"), {}, {}, {}});
       },
       "{\"cmd\":\"set_wlan_config\",\"utf8\":\"1\",\"ssid\":\"Caf\xc3\xa9 "
       "\\\"1\\\"\",\"bssid\":\"\","
       "\"password\":\"p\\\\w\",\"dhcp\":\"0\",\"ip\":\"1\\n\",\"mask\":\"\","
       "\"gateway\":\"\",\"dns\":\"\"}"},
      {[&] {
         // 中 is sent as its three UTF-8 bytes E4 B8 AD, the lone backslash is doubled, and the two
         // default QStrings become "".
         set_usb_path(s.net, {QStringLiteral("\u4e2d"), QStringLiteral("\\"), {}, {}});
       },
       "{\"cmd\":\"set_usb_path\",\"usb0\":\"\xe4\xb8\xad\",\"usb1\":\"\\\\\","
       "\"usb2\":\"\",\"usb3\":\"\"}"},
  };
  // All rows share one link, so each row is checked right after its own call.
  for (const auto &r : rows) {
    r.call();
    // Compared as std::string so that a failure prints the differing bytes.
    EXPECT_EQ(s.netLink->written.mid(8).toStdString(), r.expected.toStdString());
  }
}

// The reply text: payload from offset 8 to the first zero; the header is
// never examined (a wrong checksum or size is taken as it is). Over MQTT the
// bare text, also to its first zero.
TEST(Commands, ReplyTextRules) {
  // Each row replaces the TCP link's scripted answer, and get_system_info returns that answer as
  // its reply.
  fakes::FakeSessions s;
  struct Row {
    QByteArray wire;
    QString expected;
  } rows[] = {
      {fakes::HandFrame(R"({"name":"A"})"), QStringLiteral(R"({"name":"A"})")},
      {fakes::HandFrame(QByteArray("{\"a\":1}\0{\"b\":2}", 15)), QStringLiteral(R"({"a":1})")},
      {QByteArray::fromHex("55AA0200FFFFFFFF") + "{}", QStringLiteral("{}")},    // wrong size and crc
      {QByteArray::fromHex("0000000000000000") + "xyz", QStringLiteral("xyz")},  // no magic
      {fakes::HandFrame(""), QString()},
      {QByteArray(5, 'x'), QString()},                                                     // shorter than a header
      {fakes::HandFrame("Caf\xc3\xa9 \xe4\xb8\xad"), QStringLiteral("Caf\u00e9 \u4e2d")},  // UTF-8 decoded
  };
  // In the second row the 15 bytes hold a zero at offset 7, so only {"a":1} is kept. The frame
  // that is only 5 bytes long yields empty text, not a failure.
  for (const auto &r : rows) {
    s.netLink->Reply(r.wire);
    const Reply reply = protocol::get_system_info(s.net);
    // Every malformed reply still counts as Ok; only the text changes from row to row.
    ASSERT_TRUE(reply.Ok());
    EXPECT_EQ(reply.Text(), r.expected) << r.wire.toHex(' ').constData();
  }
  // The raw text field keeps the bytes C3 A9 undecoded, while Text() is what decodes UTF-8.
  s.netLink->Reply(fakes::HandFrame("Caf\xc3\xa9"));
  EXPECT_EQ(protocol::set_system_name(s.net, "x").text, QByteArray("Caf\xc3\xa9")) << "replies keep their bytes";

  // The 12 bytes have a zero at offset 7, so only {"m":1} remains and "tail" is dropped.
  s.mqttLink->Reply(QByteArray("{\"m\":1}\0tail", 12));
  EXPECT_EQ(protocol::get_usb_path(s.mqtt).text, QByteArray(R"({"m":1})"));
  // A 300-byte bare reply with no zero is kept whole.
  s.mqttLink->Reply(QByteArray(300, 'm'));
  EXPECT_EQ(protocol::get_usb_path(s.mqtt).Text(), QString(300, QLatin1Char('m')));
}

// 65535 is the most a 16-bit little-endian size field can state. All 65535 payload bytes come back
// in the reply.
TEST(Commands, ReplyOfTheLongestFrameIsKeptWhole) {
  fakes::FakeSessions s;
  s.netLink->Reply(fakes::HandFrame(QByteArray(65535, 'r')));
  EXPECT_EQ(protocol::get_system_info(s.net).text.size(), 65535);
}

// Whatever the link could not do reaches the caller as its outcome and
// message, with no reply text; every command, every link.
TEST(Commands, LinkOutcomesReachTheCaller) {
  // The link supplies each failure message, and the commands pass it through unchanged.
  fakes::FakeSessions s;
  const struct {
    Outcome outcome;
    const char *message;
  } failures[] = {{Outcome::NotConnected, "cannot be connected"},
                  {Outcome::NoReply, "did not answer within 5 s."},
                  {Outcome::Closed, "closed"},
                  {Outcome::ReplyTooLong, "too long"}};
  for (const auto &f : failures) {
    for (auto *link : {s.usbLink.get(), s.netLink.get(), s.mqttLink.get()})
      link->answer = {f.outcome, QByteArray("ignored"), QString::fromLatin1(f.message)};
    for (const auto &r : Requests()) {
      for (BoxSession *session : {&s.usb, &s.net, &s.mqtt}) {
        const Reply reply = r.call(*session);
        EXPECT_EQ(reply.outcome, f.outcome) << r.name;
        EXPECT_EQ(reply.message, QString::fromLatin1(f.message)) << r.name;
        EXPECT_TRUE(reply.text.isEmpty()) << r.name;
        // Sent() is true only for NoReply, where the request went out and nothing came back. Every
        // other failure counts as unsent.
        EXPECT_EQ(reply.Sent(), f.outcome == Outcome::NoReply) << r.name;
      }
    }
  }
}

// While one command waits (on another thread, in the tool), a
// second command on the same session is refused before it reaches the link;
// another session is not held up; the first finishes untouched.
TEST(Commands, SecondCommandOnTheSameSessionIsRefused) {
  // Both links are scripted before the first command starts.
  fakes::FakeSessions s;
  s.usbLink->Reply(fakes::HandFrame(R"({"name":"first"})"));
  s.netLink->Reply(fakes::HandFrame(R"({"name":"other box"})"));
  Reply refused;
  Reply otherSession;
  bool inFlightSeen = false;
  // The during hook runs inside the USB exchange, so these three lines execute while the first
  // command is still in flight.
  s.usbLink->during = [&] {
    inFlightSeen = s.usb.InFlight();
    refused = protocol::get_network_info(s.usb);
    otherSession = protocol::get_network_info(s.net);
  };
  // This is the only command that reaches the USB link; the two issued inside during run while it
  // is still waiting.
  const Reply first = protocol::get_system_info(s.usb);
  EXPECT_TRUE(inFlightSeen);
  EXPECT_EQ(refused.outcome, Outcome::Busy);
  EXPECT_EQ(refused.message, QStringLiteral("Another command to the print server is still "
                                            "running; please wait for it to finish"));
  // A calls count of 1 shows the refusal happened before the link was touched.
  EXPECT_EQ(s.usbLink->calls, 1) << "the refused command reached its link";
  EXPECT_TRUE(otherSession.Ok());
  EXPECT_EQ(first.Text(), QStringLiteral(R"({"name":"first"})"));
  // The busy mark is cleared once the first command returns.
  EXPECT_FALSE(s.usb.InFlight());
}

}  // namespace

namespace {

// The owner lets go of the session while a command waits (a window that
// connects elsewhere meanwhile): the command still ends on a live session.
TEST(Commands, ASessionLetGoDuringACommandLivesUntilItEnds) {
  // The link is shared, so it outlives the session under test.
  auto link = std::make_shared<fakes::FakeLink>(protocol::LinkKind::Network);
  link->Reply(fakes::HandFrame(R"({"name":"box"})"));
  // This is the only lasting owner of the session.
  auto owner = std::make_shared<BoxSession>(link);
  std::weak_ptr<BoxSession> watch = owner;
  // Drops the session's last owner from inside the exchange, while the command is still running.
  link->during = [&] { owner.reset(); };
  // The shared_ptr from lock() is a temporary that dies at the end of this statement, so owner is
  // again the only holder when the command starts.
  BoxSession &session = *watch.lock();
  // The expected text shows the command completes after the owner was reset.
  EXPECT_EQ(protocol::get_system_info(session).Text(), QStringLiteral(R"({"name":"box"})"));
  // The session is gone once the command has returned.
  EXPECT_TRUE(watch.expired());
}

}  // namespace
