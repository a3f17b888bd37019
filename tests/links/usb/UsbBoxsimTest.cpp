// The USB link against boxsim serving its USB side on a pseudo-terminal,
// found through a fake sysfs tree.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <thread>

#include "Boxsim.h"
#include "MessageRecorder.h"
#include "UsbFixture.h"
#include "links/usb/UsbLink.h"
#include "protocol/Commands.h"

using namespace std::chrono_literals;

namespace {

// boxsim behind <dev>/usb/lp0 of a fake tree, and the link polled once.
class BoxOnUsb {
 public:
  explicit BoxOnUsb(const std::string &address, std::vector<std::string> extra = {}) {
    tree.AddDevice("1-1", "0525", "a4a8", "lp0");
    extra.insert(extra.end(), {"--usb-symlink", tree.NodePath("lp0").toStdString()});
    box = std::make_unique<testsupport::Boxsim>(address, extra);
  }

  usbtest::FakeUsbTree tree;
  std::shared_ptr<links::UsbLink> shared = std::make_shared<links::UsbLink>(tree.paths());
  links::UsbLink &link = *shared;
  protocol::BoxSession session{shared};
  std::unique_ptr<testsupport::Boxsim> box;
};

QString Name(const QString &reply) {
  return QJsonDocument::fromJson(reply.toUtf8()).object().value(QStringLiteral("name")).toString();
}

TEST(UsbBoxsim, CommandsReachTheBoxAndChangeItsState) {
  BoxOnUsb b("127.0.5.1", {"--name", "first"});
  ASSERT_TRUE(b.box->ready()) << b.box->Output();
  ASSERT_EQ(b.link.PresencePoll().status, "USB");
  QString u = protocol::get_system_info(b.session).Text();
  EXPECT_EQ(Name(u), "first") << u.toStdString();
  ASSERT_TRUE(protocol::set_system_name(b.session, "second").Ok());
  u = protocol::get_system_info(b.session).Text();
  EXPECT_EQ(Name(u), "second") << u.toStdString();
  EXPECT_EQ(b.box->Requests(),
            (std::vector<std::string>{R"({"cmd":"get_system_info"})", R"({"cmd":"set_system_name","name":"second"})",
                                      R"({"cmd":"get_system_info"})"}));
}

TEST(UsbBoxsim, MisbehavingBox) {
  struct Row {
    std::string address, mode;
    bool ok;
  } rows[] = {
      {"127.0.5.2", "split:3,5", true},
      {"127.0.5.3", "short-frame", false},
      {"127.0.5.4", "wrong-magic", false},
      {"127.0.5.5", "silent", false},
  };
  for (const Row &r : rows) {
    BoxOnUsb b(r.address, {"--misbehave", r.mode});
    ASSERT_TRUE(b.box->ready()) << b.box->Output();
    ASSERT_EQ(b.link.PresencePoll().status, "USB");
    QElapsedTimer t;
    t.start();
    const protocol::Reply reply = protocol::get_system_info(b.session);
    EXPECT_EQ(reply.Ok(), r.ok) << r.mode;
    if (r.ok) {
      EXPECT_FALSE(Name(reply.Text()).isEmpty()) << r.mode << ": " << reply.text.toStdString();
      EXPECT_LT(t.elapsed(), qint64(protocol::kUsbWait.count())) << r.mode;
    } else {
      EXPECT_EQ(reply.outcome, protocol::Outcome::NoReply) << r.mode;
      EXPECT_GE(t.elapsed(), qint64(protocol::kUsbWait.count())) << r.mode;
    }
  }
}

// The box answers get_system_info after the link stopped waiting; the next
// command, sent at once, gets its own reply and never the late one, and a
// Cancel from another thread ends a command in its wait.
TEST(UsbBoxsim, ALateReplyIsNotTakenForTheNextCommandsReply) {
  BoxOnUsb b("127.0.5.7", {"--misbehave", "late:2500", "--misbehave-only", "get_system_info"});
  ASSERT_TRUE(b.box->ready()) << b.box->Output();
  ASSERT_EQ(b.link.PresencePoll().status, "USB");
  EXPECT_EQ(protocol::get_system_info(b.session).outcome, protocol::Outcome::NoReply);
  const protocol::Reply network = protocol::get_network_info(b.session);
  ASSERT_TRUE(network.Ok()) << network.message.toStdString();
  const QJsonObject doc = QJsonDocument::fromJson(network.Text().toUtf8()).object();
  EXPECT_TRUE(doc.contains(QStringLiteral("eth0"))) << network.text.toStdString();
  EXPECT_FALSE(doc.contains(QStringLiteral("name"))) << "the system information came back";

  // Asked again, the late box is cancelled while it works on its answer.
  protocol::Reply cancelled;
  std::thread asking([&] { cancelled = protocol::get_system_info(b.session); });
  ASSERT_TRUE(testsupport::WaitUntil([&] { return b.box->Requests().size() == 3; }, 5s)) << b.box->Output();
  QElapsedTimer t;
  t.start();
  b.link.Cancel();
  asking.join();
  EXPECT_LT(t.elapsed(), 200);
  EXPECT_EQ(cancelled.outcome, protocol::Outcome::Cancelled);
}

TEST(UsbBoxsim, UnplugAndReplug) {
  testsupport::MessageRecorder messages;
  // Found through sysfs, or named directly as the command-line tool allows.
  for (const bool named : {false, true}) {
    BoxOnUsb b("127.0.5.6");
    ASSERT_TRUE(b.box->ready()) << b.box->Output();
    if (named) b.link.Port().SetDeviceNode(b.tree.NodePath("lp0"));
    ASSERT_EQ(b.link.PresencePoll().status, "USB") << named;

    b.box.reset();  // boxsim ends: its terminal and symlink go
    b.tree.RemoveDevice("1-1");
    EXPECT_EQ(b.link.PresencePoll().status, "") << named;
    EXPECT_FALSE(b.link.Port().IsOpen()) << named;
    EXPECT_EQ(protocol::get_system_info(b.session).outcome, protocol::Outcome::NotConnected) << named;

    b.tree.AddDevice("1-1", "0525", "a4a8", "lp0");
    b.box = std::make_unique<testsupport::Boxsim>(
        "127.0.5.6", std::vector<std::string>{"--usb-symlink", b.tree.NodePath("lp0").toStdString()});
    ASSERT_TRUE(b.box->ready()) << b.box->Output();
    EXPECT_EQ(b.link.PresencePoll().status, "USB") << named;
    EXPECT_TRUE(protocol::get_system_info(b.session).Ok()) << named;
  }
  EXPECT_EQ(messages.Summary(), "");
}

}  // namespace
