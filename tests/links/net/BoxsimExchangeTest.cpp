// The commands over the real TCP link against boxsim: the bytes it
// receives, its state after set_ commands, and its misbehaviours.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <functional>

#include "Boxsim.h"
#include "MessageRecorder.h"
#include "QStringPrint.h"
#include "links/net/BoxSerial.h"
#include "links/net/NetLink.h"
#include "protocol/Commands.h"

using namespace protocol;

namespace {

// A session with one boxsim over the TCP link.
struct BoxLink : BoxSession {
  // Each BoxLink is a session over its own NetLink aimed at one boxsim address, so a test's
  // commands all travel over that one link.
  explicit BoxLink(const std::string &address)
      : BoxSession(std::make_shared<links::NetLink>(QString::fromStdString(address))) {}
};

// An empty or non-JSON text gives an empty object here, so a later value lookup yields an empty
// string and the check fails instead of crashing.
QJsonObject Doc(const QString &text) { return QJsonDocument::fromJson(text.toUtf8()).object(); }

TEST(BoxsimExchange, RequestBytesAsReceived) {
  testsupport::Boxsim box("127.0.4.1");
  ASSERT_TRUE(box.ready()) << box.Output();
  BoxLink link(box.address());
  // The first field shows up in the sent JSON as "dhcp":"0". The same settings feed both the wlan
  // and the eth1 rows, so their address fields must match.
  const AddressSettings net{0, QStringLiteral("192.168.9.9"), QStringLiteral("255.255.0.0"),
                            QStringLiteral("192.168.0.1"), QStringLiteral("1.1.1.1")};
  // Each row pairs a command call with the exact bytes boxsim should log for it. Numbers go out as
  // strings, e.g. set_printmode(2) sends "printmode":"2", and set_autoreboot goes out under the
  // command name set_reboot.
  struct Row {
    std::function<Reply()> call;
    std::string expected;
  } rows[] = {
      {[&] { return get_system_info(link); }, R"({"cmd":"get_system_info"})"},
      {[&] { return set_printmode(link, 2); }, R"({"cmd":"set_printmode","printmode":"2"})"},
      {[&] { return set_recvtimeout(link, -1); }, R"({"cmd":"set_recvtimeout","recvtimeout":"-1"})"},
      {[&] { return set_system_name(link, "say \"hi\"\\\n"); }, R"({"cmd":"set_system_name","name":"say \"hi\"\\\n"})"},
      {[&] { return set_autoreboot(link, 3); }, R"({"cmd":"set_reboot","reboot":"3"})"},
      {[&] { return set_mDNS_enable(link, 0); }, R"({"cmd":"set_mDNS_enable","mDNS":"0"})"},
      {[&] {
         return set_usb_port(link, {9103, 9100, 9101, 9102});
       },
       R"({"cmd":"set_usb_port","port0":"9103","port1":"9100","port2":"9101","port3":"9102"})"},
      {[&] {
         return set_wlan_config(link, false, QStringLiteral("4D79"), QStringLiteral("pw"), QStringLiteral("aa:bb"),
                                net);
       },
       R"({"cmd":"set_wlan_config","utf8":"0","ssid":"4D79","bssid":"aa:bb","password":"pw","dhcp":"0","ip":"192.168.9.9","mask":"255.255.0.0","gateway":"192.168.0.1","dns":"1.1.1.1"})"},
      {[&] { return set_eth1_config(link, net); },
       R"({"cmd":"set_eth1_config","dhcp":"0","ip":"192.168.9.9","mask":"255.255.0.0","gateway":"192.168.0.1","dns":"1.1.1.1"})"},
      {[&] {
         // The é in the path is sent as the UTF-8 bytes C3 A9. The three empty paths still appear
         // as empty strings.
         return set_usb_path(link, {QStringLiteral("/dev/usb/lp\u00e9"), {}, {}, {}});
       },
       "{\"cmd\":\"set_usb_path\",\"usb0\":\"/dev/usb/"
       "lp\xc3\xa9\",\"usb1\":\"\",\"usb2\":\"\",\"usb3\":\"\"}"},
      {[&] { return system_reboot(link); }, R"({"cmd":"reboot"})"},
  };
  // Expected requests are gathered in row order, and the whole list is compared once at the end,
  // so a request missing, extra or out of order fails the test.
  std::vector<std::string> expected;
  for (const auto &r : rows) {
    EXPECT_TRUE(r.call().Ok()) << r.expected;
    expected.push_back(r.expected);
  }
  EXPECT_EQ(box.Requests(), expected);
}

TEST(BoxsimExchange, SetThenGet) {
  testsupport::Boxsim box("127.0.4.2");
  ASSERT_TRUE(box.ready()) << box.Output();
  BoxLink link(box.address());
  // The name holds a UTF-8 é and quotes. It must survive JSON escaping both ways and compare equal
  // after fromUtf8.
  const QByteArray name = "Caf\xc3\xa9 \"2\"";
  ASSERT_TRUE(set_system_name(link, name).Ok());
  QString u = get_system_info(link).Text();
  EXPECT_EQ(Doc(u).value(QStringLiteral("name")).toString(), QString::fromUtf8(name)) << u.toStdString();

  // The eth0 settings are read back through get_network_info's "eth0" object, not through the set
  // reply.
  const AddressSettings eth0{0, QStringLiteral("10.1.2.3"), QStringLiteral("255.0.0.0"), QStringLiteral("10.0.0.1"),
                             QStringLiteral("10.0.0.1")};
  ASSERT_TRUE(set_eth0_config(link, eth0).Ok());
  const Reply network = get_network_info(link);
  ASSERT_TRUE(network.Ok());
  u = network.Text();
  const QJsonObject e = Doc(u).value(QStringLiteral("eth0")).toObject();
  EXPECT_EQ(e.value(QStringLiteral("ip")).toString(), eth0.ip) << u.toStdString();
  EXPECT_EQ(e.value(QStringLiteral("gateway")).toString(), eth0.gateway);
}

// mode is handed to boxsim as its --misbehave value, and check judges the reply text that the
// exchange still accepted.
struct Misbehaving {
  const char *address;
  const char *mode;
  std::function<void(const QString &ret)> check;
};

// Replies the exchange takes as they come: the header is never examined.
TEST(BoxsimExchange, OddRepliesAreTakenAsTheyCome) {
  // A non-empty "name" shows that the system-info body came through despite the damaged header or
  // timing.
  const auto isSystemInfo = [](const QString &ret) {
    EXPECT_FALSE(Doc(ret).value(QStringLiteral("name")).toString().isEmpty()) << ret.toStdString();
  };
  const Misbehaving rows[] = {
      {"127.0.4.3", "wrong-crc", isSystemInfo},
      {"127.0.4.4", "wrong-magic", isSystemInfo},
      {"127.0.4.5", "zero-in-payload",
       [&](const QString &ret) {
         isSystemInfo(ret);
         // The zero byte ends the text the exchange hands back, so nothing written after it may
         // appear.
         EXPECT_FALSE(ret.contains(QStringLiteral("after"))) << "text after the zero byte";
       }},
      // header and body 300 ms apart: the whole reply
      {"127.0.4.6", "split:8", isSystemInfo},
      // the longest reply a frame can carry arrives whole
      {"127.0.4.8", "oversize:65535",
       [&](const QString &ret) {
         isSystemInfo(ret);
         // 65535 characters is the largest size a frame can announce, and it must arrive uncut.
         EXPECT_EQ(ret.size(), 65535);
       }},
  };
  for (const auto &r : rows) {
    testsupport::Boxsim box(r.address, {"--misbehave", r.mode});
    ASSERT_TRUE(box.ready()) << box.Output();
    BoxLink link(box.address());
    const Reply reply = get_system_info(link);
    ASSERT_TRUE(reply.Ok()) << r.mode;
    // The trace is set after the readiness and Ok assertions, so failures inside check report
    // which mode they came from.
    SCOPED_TRACE(r.mode);
    r.check(reply.Text());
  }
}

// Replies that never come whole are outcomes of their own, with their own
// message; nothing is shown by the link.
TEST(BoxsimExchange, BrokenRepliesAreOutcomes) {
  // Each mode must map to its own outcome and message, never to Ok with empty text.
  const struct {
    const char *address;
    const char *mode;
    Outcome outcome;
    const char *message;
  } rows[] = {
      {"127.0.4.7", "close", Outcome::Closed, "The print server closed the connection without answering"},
      {"127.0.4.9", "silent", Outcome::NoReply, "The print server did not answer within 5 s."},
  };
  for (const auto &r : rows) {
    testsupport::Boxsim box(r.address, {"--misbehave", r.mode});
    ASSERT_TRUE(box.ready()) << box.Output();
    BoxLink link(box.address());
    // The recorder exists before the call, so any message shown during the exchange would make the
    // check below fail.
    testsupport::MessageRecorder recorder;
    const Reply reply = get_system_info(link);
    EXPECT_EQ(reply.outcome, r.outcome) << r.mode;
    EXPECT_EQ(reply.message, QString::fromUtf8(r.message));
    EXPECT_TRUE(reply.text.isEmpty());
    EXPECT_TRUE(recorder.messages().empty());
    // After a failed exchange the session must not stay marked in flight, or the next command
    // could not start.
    EXPECT_FALSE(link.InFlight());
  }
}

// What the serial question tells apart: a serial, a box that answers
// without one, and nothing that answers (a box that closes without a reply
// among them). Nothing is shown either way.
TEST(BoxsimExchange, SerialProbeTellsNoAnswerFromNoSerial) {
  using Outcome = links::SerialProbe::Outcome;
  struct Case {
    const char *what;
    std::vector<std::string> options;
    Outcome outcome;
    const char *serial;
  };
  // A reply without "mqtt", or one that is not JSON, means a box answered without a serial. A
  // close with no reply counts as no answer at all.
  const Case cases[] = {
      {"a box", {"--serial", "RZSERIAL0042"}, Outcome::Serial, "RZSERIAL0042"},
      {"a reply without mqtt", {"--reply", R"(get_system_info={"name":"old"})"}, Outcome::NoSerial, ""},
      {"a reply that is not JSON", {"--misbehave", "bad-json"}, Outcome::NoSerial, ""},
      {"closes without a reply", {"--misbehave", "close"}, Outcome::NoAnswer, ""},
  };
  // One recorder spans every case and the unreachable address, so a message shown by any probe
  // fails the last check.
  testsupport::MessageRecorder recorder;
  for (const Case &c : cases) {
    // All cases share one address. Each Boxsim lives only for its own iteration, so only one box
    // runs on that address at a time.
    testsupport::Boxsim box("127.0.4.40", c.options);
    ASSERT_TRUE(box.ready()) << box.Output();
    const links::SerialProbe probe = links::AskBoxSerial(QString::fromStdString(box.address()));
    EXPECT_EQ(probe.outcome, c.outcome) << c.what;
    EXPECT_EQ(probe.serial, QString::fromLatin1(c.serial)) << c.what;
  }
  // Nothing listens there at all.
  EXPECT_EQ(links::AskBoxSerial(QStringLiteral("127.0.4.41")).outcome, Outcome::NoAnswer);
  EXPECT_TRUE(recorder.messages().empty());
}

}  // namespace
