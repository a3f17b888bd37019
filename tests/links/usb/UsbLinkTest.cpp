// Exchanges over the USB link against a pseudo-terminal playing the box, and
// the presence poll over a fake sysfs tree. An exchange blocks its thread
// (it may run on any), so the box answers from a thread of its own here.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "MessageRecorder.h"
#include "QStringPrint.h"
#include "UsbFixture.h"
#include "links/usb/UsbLink.h"
#include "protocol/Commands.h"
#include "protocol/Frame.h"
#include "util/ErrorReport.h"

using namespace std::chrono_literals;
using protocol::Outcome;
using usbtest::Frame;

namespace {

const QByteArray kRequest = Frame(R"({"cmd":"get_system_info"})");

// A box plugged into a fake tree, and the link polled once so it is open.
class UsbLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.AddDevice("1-1", "0525", "a4a8", "lp0", box.node());
    ASSERT_EQ(link.PresencePoll().status, "USB");
    ASSERT_TRUE(link.Port().ReaderAlive());
  }
  void TearDown() override {
    if (boxSide.joinable()) boxSide.join();
  }
  // The box reads one request, then writes each chunk gapMs after the
  // previous one, the first firstMs after the request.
  void Answer(std::vector<QByteArray> chunks, int firstMs, int gapMs) {
    if (boxSide.joinable()) boxSide.join();
    boxSide = std::thread([this, chunks = std::move(chunks), firstMs, gapMs] {
      seen = box.Read(int(kRequest.size()), 2s);
      int waitMs = firstMs;
      for (const QByteArray &c : chunks) {
        std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
        box.Write(c);
        waitMs = gapMs;
      }
    });
  }
  protocol::LinkAnswer Ask(std::chrono::milliseconds wait) { return link.Exchange(kRequest, wait); }

  usbtest::PtyBox box;
  usbtest::FakeUsbTree tree;
  std::shared_ptr<links::UsbLink> shared = std::make_shared<links::UsbLink>(tree.paths());
  links::UsbLink &link = *shared;
  std::thread boxSide;
  QByteArray seen;  // the request as the box read it
};

struct ReplyCase {
  const char *what;
  std::vector<QByteArray> chunks;
  bool whole;
};

TEST_F(UsbLinkTest, ReplyCompletesOnlyWithMagicAndAnnouncedSize) {
  const QByteArray reply120 = Frame(QByteArray(120, 'x'));
  QByteArray short100 = Frame(QByteArray(100, 'y')).left(8 + 90);
  QByteArray wrongMagic = Frame("{}");
  wrongMagic[0] = char(0xAA);
  wrongMagic[1] = char(0x55);
  const std::vector<ReplyCase> cases = {
      {"3, 5 and 120 bytes", {reply120.left(3), reply120.mid(3, 5), reply120.mid(8)}, true},
      {"header alone of an empty reply", {Frame("")}, true},
      {"bytes past the frame come along", {Frame("{}") + "tail"}, true},
      {"90 of 100 announced bytes", {short100.left(50), short100.mid(50)}, false},
      {"wrong magic", {wrongMagic}, false},
      {"header only in part", {reply120.left(7)}, false},
  };
  for (const ReplyCase &c : cases) {
    const auto wait = 800ms;
    Answer(c.chunks, 20, 60);
    QElapsedTimer t;
    t.start();
    const protocol::LinkAnswer a = Ask(wait);
    const qint64 took = t.elapsed();
    boxSide.join();
    EXPECT_EQ(seen, kRequest) << c.what;
    if (c.whole) {
      EXPECT_EQ(a.outcome, Outcome::Ok) << c.what;
      // Finished with the last chunk, not at the end of the wait.
      EXPECT_GE(took, 20 + 60 * qint64(c.chunks.size() - 1)) << c.what;
      EXPECT_LT(took, qint64(wait.count())) << c.what;
      QByteArray all;
      for (const QByteArray &ch : c.chunks) all += ch;
      EXPECT_EQ(a.bytes, all) << c.what;
    } else {
      EXPECT_EQ(a.outcome, Outcome::NoReply) << c.what;
      EXPECT_EQ(a.message, QStringLiteral("The print server did not answer within 1 s.")) << c.what;
      EXPECT_GE(took, qint64(wait.count())) << c.what;
      EXPECT_TRUE(a.bytes.isEmpty()) << c.what;
    }
  }
}

TEST_F(UsbLinkTest, BytesBeforeTheRequestAreDiscarded) {
  box.Write(Frame("stale") + "junk");
  ASSERT_TRUE(testsupport::WaitUntil([&] { return link.Buffered() > 0; }, 2s));
  const QByteArray reply = Frame(R"({"ok":1})");
  Answer({reply}, 10, 0);
  const protocol::LinkAnswer a = Ask(2000ms);
  EXPECT_EQ(a.outcome, Outcome::Ok);
  EXPECT_EQ(a.bytes, reply);
}

TEST_F(UsbLinkTest, TheScanWaitOutlastsTheUsualOne) {
  const QByteArray reply = Frame(R"({"ap":[]})");
  QElapsedTimer t;
  t.start();
  Answer({reply}, 3000, 0);
  const protocol::LinkAnswer a = Ask(protocol::kUsbScanWait);
  EXPECT_EQ(a.outcome, Outcome::Ok);
  EXPECT_GE(t.elapsed(), 3000);
  EXPECT_LT(t.elapsed(), 6000);
  EXPECT_EQ(a.bytes, reply);
}

// The box answers A after A's wait, while B is about to go out: B gets its
// own reply, never A's, whether A's comes before B is sent or not at all.
TEST_F(UsbLinkTest, ALateReplyIsNeverTakenForTheNextRequestsReply) {
  const struct {
    const char *what;
    int lateMs;  // after A arrived; -1: never
  } cases[] = {{"late by 300 ms", 500 + 300}, {"never", -1}};
  for (const auto &c : cases) {
    boxSide = std::thread([&] {
      box.Read(int(kRequest.size()), 2s);
      if (c.lateMs >= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(c.lateMs));
        box.Write(Frame(R"({"reply":"A"})"));
      }
      box.Read(int(kRequest.size()), 3s);
      box.Write(Frame(R"({"reply":"B"})"));
    });
    EXPECT_EQ(Ask(500ms).outcome, Outcome::NoReply) << c.what;
    QElapsedTimer t;
    t.start();
    const protocol::LinkAnswer b = Ask(2000ms);
    boxSide.join();
    EXPECT_EQ(b.outcome, Outcome::Ok) << c.what;
    EXPECT_EQ(b.bytes, Frame(R"({"reply":"B"})")) << c.what;
    // The wait for a reply that never comes is bounded.
    EXPECT_LT(t.elapsed(), links::UsbLink::kLateReplyGrace.count() + 1000) << c.what;
  }
}

// Cancel from another thread ends the exchange at once, in each of its
// waits, and the link serves the next request.
TEST_F(UsbLinkTest, CancelEndsAnExchangeWithinItsBound) {
  const struct {
    const char *what;
    bool owed;  // a reply is owed from before: the exchange waits for it first
    const char *message;
  } cases[] = {
      {"waiting for the reply", false, "Cancelled; the request had gone to the print server"},
      {"waiting for an earlier late reply", true, "Cancelled; nothing was sent to the print server"},
  };
  for (const auto &c : cases) {
    if (c.owed) {
      EXPECT_EQ(Ask(50ms).outcome, Outcome::NoReply);
    }
    box.Read(4096, 100ms);
    protocol::LinkAnswer a;
    std::thread asking([&] { a = Ask(5000ms); });
    if (!c.owed) {
      EXPECT_EQ(box.Read(int(kRequest.size()), 2s), kRequest) << c.what;
    }
    EXPECT_TRUE(testsupport::WaitUntil([&] { return link.ExchangeRunning(); }, 2s)) << c.what;
    QElapsedTimer t;
    t.start();
    link.Cancel();
    asking.join();
    EXPECT_LT(t.elapsed(), 200) << c.what;
    EXPECT_EQ(a.outcome, Outcome::Cancelled) << c.what;
    EXPECT_EQ(a.message.toStdString(), c.message) << c.what;
  }
  // A Cancel with nothing running changes nothing for the next exchange.
  link.Cancel();
  Answer({Frame("{}")}, 0, 0);
  EXPECT_EQ(Ask(3000ms).outcome, Outcome::Ok);
}

TEST_F(UsbLinkTest, CommandsRunOverTheLink) {
  protocol::BoxSession session(shared);
  // The request as the box sees it: magic, 25 text bytes, their sum 2365.
  const QByteArray request = QByteArray::fromHex("55AA19003D090000") + R"({"cmd":"get_system_info"})";
  Answer({Frame(R"({"name":"box"})")}, 50, 0);
  protocol::Reply reply = protocol::get_system_info(session);
  boxSide.join();
  EXPECT_EQ(seen, request);
  EXPECT_EQ(reply.Text(), R"({"name":"box"})");

  // No reply: the command fails with its own outcome.
  QElapsedTimer t;
  t.start();
  reply = protocol::get_system_info(session);
  EXPECT_EQ(reply.outcome, Outcome::NoReply);
  EXPECT_EQ(reply.message, QStringLiteral("The print server did not answer within 2 s."));
  EXPECT_GE(t.elapsed(), qint64(protocol::kUsbWait.count()));

  // The scan waits longer than any other command.
  box.Read(4096, 100ms);  // the request left unanswered above
  Answer({Frame(R"({"ap":[]})")}, 2500, 0);
  reply = protocol::get_wlan_ap_by_iwlist(session);
  EXPECT_EQ(reply.Text(), R"({"ap":[]})");
}

TEST_F(UsbLinkTest, OversizedDataNeverOverrunsTheBuffers) {
  // A whole frame followed by more than the receive area holds: the area
  // stops at its size and the exchange hands over no more than the longest
  // reply frame.
  const QByteArray frame = Frame(QByteArray(4000, 'a'));
  Answer({frame + QByteArray(links::UsbLink::kRecvBufSize, 'b')}, 0, 0);
  ASSERT_TRUE(testsupport::WaitUntil([&] { return link.Buffered() == links::UsbLink::kRecvBufSize; }, 3s));
  EXPECT_FALSE(testsupport::WaitUntil([&] { return link.Buffered() != links::UsbLink::kRecvBufSize; }, 200ms));
}

TEST_F(UsbLinkTest, UnplugClosesTheLinkWithinOnePollAndReplugReopens) {
  tree.RemoveDevice("1-1");
  box.Close();
  EXPECT_EQ(link.PresencePoll().status, "");
  EXPECT_FALSE(link.Port().IsOpen());
  EXPECT_FALSE(link.printerFound());
  const protocol::LinkAnswer a = Ask(100ms);
  EXPECT_EQ(a.outcome, Outcome::NotConnected);
  EXPECT_EQ(a.message, QStringLiteral("USB is not connected or not recognized, "
                                      "please check and try again"));

  usbtest::PtyBox again;
  tree.AddDevice("1-4", "0525", "a4a8", "lp1", again.node());
  EXPECT_EQ(link.PresencePoll().status, "USB");
  EXPECT_TRUE(link.Port().ReaderAlive());
  EXPECT_EQ(link.Port().Node(), tree.NodePath("lp1"));
}

TEST_F(UsbLinkTest, TheLongestReplyArrivesWhole) {
  const QByteArray frame = Frame(QByteArray(65535, 'l'));
  Answer({frame}, 0, 0);
  const protocol::LinkAnswer a = Ask(5000ms);
  ASSERT_EQ(a.outcome, Outcome::Ok);
  EXPECT_EQ(a.bytes, frame);
}

// Refresh sends two commands in a row: when the box goes between them, the
// second must not take the first one's reply for its own.
TEST_F(UsbLinkTest, AfterAnUnplugTheNextCommandFailsInsteadOfReadingTheLastReply) {
  protocol::BoxSession session(shared);
  Answer({Frame(R"({"name":"box"})")}, 50, 0);
  ASSERT_TRUE(protocol::get_system_info(session).Ok());
  boxSide.join();
  tree.RemoveDevice("1-1");
  box.Close();
  EXPECT_EQ(link.PresencePoll().status, "");
  const protocol::Reply reply = protocol::get_network_info(session);
  EXPECT_EQ(reply.outcome, Outcome::NotConnected);
  EXPECT_TRUE(reply.text.isEmpty());
}

// The box goes in the middle of a reply: the wait ends at its bound, the
// poll stands aside while the exchange runs and closes the link after it.
TEST_F(UsbLinkTest, UnplugDuringAReplyWaitEndsTheWaitCleanly) {
  std::atomic<bool> polledDuring{false};
  links::UsbLink::Presence during;
  boxSide = std::thread([&] {
    box.Read(int(kRequest.size()), 2s);
    box.Write(Frame("{}").left(5));  // a reply begun, never finished
    std::this_thread::sleep_for(100ms);
    tree.RemoveDevice("1-1");
    box.Close();
    during = link.PresencePoll();
    polledDuring = true;
  });
  EXPECT_EQ(Ask(500ms).outcome, Outcome::NoReply);
  boxSide.join();
  ASSERT_TRUE(polledDuring.load());
  EXPECT_EQ(during.status, "USB") << "the poll changed the link while an exchange ran";
  EXPECT_EQ(link.PresencePoll().status, "");
  EXPECT_FALSE(link.Port().IsOpen());
}

TEST_F(UsbLinkTest, ReaderEndsWhenTheBoxHangsUpAndThePollReopens) {
  // The node stays (same path), but the box behind it starts afresh.
  usbtest::PtyBox second;
  box.Close();
  ASSERT_TRUE(testsupport::WaitUntil([&] { return !link.Port().ReaderAlive(); }, 2s));
  tree.LinkNode("lp0", second.node());
  EXPECT_EQ(link.PresencePoll().status, "USB");
  ASSERT_TRUE(link.Port().ReaderAlive());
  Ask(50ms);
  EXPECT_EQ(second.Read(int(kRequest.size()), 2s), kRequest);
}

TEST_F(UsbLinkTest, WriteGivesUpAfterItsBoundWhenTheBoxTakesNothing) {
  const QByteArray big(1 << 20, 'w');
  QElapsedTimer t;
  t.start();
  EXPECT_EQ(link.Port().Write(big), links::UsbDevicePort::Io::TimedOut);
  EXPECT_GE(t.elapsed(), links::UsbDevicePort::kWriteWaitMs - 50);
  EXPECT_LT(t.elapsed(), links::UsbDevicePort::kWriteWaitMs + 1500);
  // The same from an exchange: an error of the link, not silence.
  const protocol::LinkAnswer a = link.Exchange(big, 100ms);
  EXPECT_EQ(a.outcome, Outcome::LinkFailed);
  EXPECT_EQ(a.message, QStringLiteral("Sending to the print server timed out"));
}

TEST_F(UsbLinkTest, WaitingForNoReplyLeavesTheProcessorIdle) {
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  QElapsedTimer t;
  t.start();
  EXPECT_EQ(Ask(2000ms).outcome, Outcome::NoReply);
  const qint64 wall = t.elapsed();
  getrusage(RUSAGE_SELF, &after);
  auto ms = [](const timeval &v) { return v.tv_sec * 1000.0 + v.tv_usec / 1000.0; };
  const double cpuMs = ms(after.ru_utime) - ms(before.ru_utime) + ms(after.ru_stime) - ms(before.ru_stime);
  RecordProperty("cpu_ms_during_2s_wait", std::to_string(cpuMs));
  std::printf("CPU time during a %lld ms wait with no reply: %.1f ms\n", static_cast<long long>(wall), cpuMs);
  EXPECT_GE(wall, 2000);
  EXPECT_LT(cpuMs, 200.0);
}

// Nothing is shown by the link: the poll returns what to tell, once.
TEST(UsbLinkPoll, AFailedOpenIsReturnedOnceAndRetried) {
  testsupport::MessageRecorder messages;
  usbtest::FakeUsbTree tree;
  tree.AddDevice("1-1", "0525", "a4a8", "lp0",
                 "/etc/hostname");  // there, but no device
  links::UsbLink link(tree.paths());
  const links::UsbLink::Presence first = link.PresencePoll();
  EXPECT_EQ(first.status, "USB");
  EXPECT_TRUE(first.problem.startsWith(QStringLiteral("Cannot open the print server's USB device ")) &&
              first.problem.endsWith(QStringLiteral("/dev/usb/lp0: it is not a device.")))
      << first.problem.toStdString();
  EXPECT_EQ(link.PresencePoll().problem, QString());
  EXPECT_FALSE(link.Port().IsOpen());

  usbtest::PtyBox box;
  tree.LinkNode("lp0", box.node());
  EXPECT_EQ(link.PresencePoll().status, "USB");
  EXPECT_TRUE(link.Port().ReaderAlive());
  EXPECT_TRUE(messages.messages().empty());
}

TEST(UsbDevicePort, OpenFailuresAreReturnedWithTheirReason) {
  usbtest::PtyBox box;
  links::UsbDevicePort port({}, {});
  port.SetDeviceNode(QString::fromStdString(box.node()));
  QString problem = QStringLiteral("old");
  EXPECT_FALSE(port.Open(problem));  // not found yet: nothing happens
  EXPECT_EQ(problem, QString());
  EXPECT_FALSE(port.IsOpen());
  port.Search();
  EXPECT_TRUE(port.Open(problem));
  EXPECT_TRUE(port.Open(problem)) << "an open port stays open";
  EXPECT_EQ(problem, QString());
  port.Close();

  // One descriptor left: the device opens, its stop descriptor cannot.
  rlimit old{};
  getrlimit(RLIMIT_NOFILE, &old);
  int highest = 0;
  for (const auto &e : std::filesystem::directory_iterator("/proc/self/fd")) {
    highest = std::max(highest, std::atoi(e.path().filename().c_str()));
  }
  rlimit tight = old;
  tight.rlim_cur = rlim_t(highest) + 16;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
  std::vector<int> fillers;
  for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) fillers.push_back(fd);
  if (!fillers.empty()) {
    ::close(fillers.back());
    fillers.pop_back();
  }
  const bool opened = port.Open(problem);
  for (int fd : fillers) ::close(fd);
  setrlimit(RLIMIT_NOFILE, &old);
  EXPECT_FALSE(opened);
  EXPECT_EQ(problem, "Unable to create event");
  EXPECT_FALSE(port.IsOpen());

  port.SetDeviceNode(QStringLiteral("/etc/hostname"));  // not a device
  port.Search();
  EXPECT_FALSE(port.Open(problem));
  EXPECT_EQ(problem, "Cannot open the print server's USB device /etc/hostname: it is not a device.");
}

// A node the user may not open says which, why, and which group to join.
TEST(UsbDevicePort, AFailedOpenNamesTheNodeTheReasonAndTheFix) {
  usbtest::PtyBox box;
  const QString node = QString::fromStdString(box.node());
  struct stat st {};
  ASSERT_EQ(::stat(box.node().c_str(), &st), 0);
  const struct group *owner = ::getgrgid(st.st_gid);
  ASSERT_NE(owner, nullptr);
  const QString denied = links::UsbOpenFailureText(node, EACCES);
  EXPECT_TRUE(denied.startsWith(QStringLiteral("Cannot open the print server's USB device ") + node +
                                QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(EACCES))))
      << denied.toStdString();
  EXPECT_TRUE(denied.contains(QStringLiteral("sudo usermod -aG ") + QString::fromLocal8Bit(owner->gr_name)))
      << denied.toStdString();
  const QString busy = links::UsbOpenFailureText(node, EBUSY);
  EXPECT_TRUE(busy.contains(node) && busy.contains(QString::fromLocal8Bit(std::strerror(EBUSY))));
  EXPECT_FALSE(busy.contains(QLatin1String("usermod"))) << busy.toStdString();
}

TEST(UsbDevicePort, EmptyReadsAreNotDeliveredAndEndTheReader) {
  std::atomic<int> deliveries{0};
  links::UsbDevicePort port({}, [&](const uint8_t *, std::size_t) { ++deliveries; });
  port.SetDeviceNode(QStringLiteral("/dev/null"));  // always readable, never any data
  port.Search();
  QString problem;
  ASSERT_TRUE(port.Open(problem)) << problem.toStdString();
  EXPECT_TRUE(testsupport::WaitUntil([&] { return !port.ReaderAlive(); }, 2s));
  EXPECT_EQ(deliveries.load(), 0);
}

TEST(UsbDevicePort, ChunksReachTheReceiverInOrder) {
  usbtest::PtyBox box;
  std::mutex m;
  QByteArray got;
  links::UsbDevicePort port({}, [&](const uint8_t *b, std::size_t n) {
    const std::lock_guard<std::mutex> hold(m);
    got.append(reinterpret_cast<const char *>(b), qsizetype(n));
  });
  port.SetDeviceNode(QString::fromStdString(box.node()));
  port.Search();
  QString problem;
  ASSERT_TRUE(port.Open(problem)) << problem.toStdString();
  QByteArray sent;
  for (int i = 0; i < 200; ++i) {
    const QByteArray piece = QByteArray::number(i) + ';';
    box.Write(piece);
    sent += piece;
  }
  const auto all = [&] {
    const std::lock_guard<std::mutex> hold(m);
    return got.size() >= sent.size();
  };
  EXPECT_TRUE(testsupport::WaitUntil(all, 3s));
  port.Close();  // with the reader idle in poll: must return at once
  EXPECT_EQ(got, sent);
  EXPECT_FALSE(port.IsOpen());
}

}  // namespace

// The kernel makes the printer device a moment after the box appears, or not
// at all when its driver is missing: quiet for a few polls, then one message
// that names what is missing, and the link opens once the device is there.
TEST(UsbLinkPoll, APresentBoxWithoutItsDeviceIsReportedOnceAfterAFewPolls) {
  const struct {
    const char *what;
    std::string lp;
    const char *named;
  } cases[] = {
      {"device named but not made", "lp0", "/usb/lp0 is not there"},
      {"no printer interface at all", "", "has made no printer device"},
  };
  for (const auto &c : cases) {
    usbtest::FakeUsbTree tree;
    tree.AddDevice("1-1", "0525", "a4a8", c.lp);
    links::UsbLink link(tree.paths());
    QStringList problems;
    const auto poll = [&] {
      const links::UsbLink::Presence p = link.PresencePoll();
      if (!p.problem.isEmpty()) problems << p.problem;
      return p.status;
    };
    for (int i = 1; i < links::UsbLink::kNotReadyPolls; ++i) EXPECT_EQ(poll(), "USB") << c.what;
    EXPECT_TRUE(problems.empty()) << c.what;
    for (int i = 0; i < 3; ++i) poll();
    ASSERT_EQ(problems.size(), 1) << c.what;
    EXPECT_TRUE(problems[0].contains(QString::fromLatin1(c.named))) << c.what << ": " << problems[0].toStdString();
    EXPECT_TRUE(problems[0].contains(QStringLiteral("modprobe usblp"))) << c.what;
    EXPECT_FALSE(link.Port().IsOpen());

    usbtest::PtyBox box;
    if (c.lp.empty()) {
      tree.RemoveDevice("1-1");
      tree.AddDevice("1-1", "0525", "a4a8", "lp0");
    }
    tree.LinkNode("lp0", box.node());
    EXPECT_EQ(poll(), "USB") << c.what;
    EXPECT_TRUE(link.Port().ReaderAlive()) << c.what;
    EXPECT_EQ(problems.size(), 1) << c.what;
  }
}

// The box starts anew while its link is open: the reader ends on the old
// device, and the new one is not there yet. That is the same grace, not an
// open failure at once.
TEST(UsbLinkPoll, ABoxThatStartsAnewGetsTheSameGrace) {
  usbtest::FakeUsbTree tree;
  usbtest::PtyBox box;
  tree.AddDevice("1-1", "0525", "a4a8", "lp0", box.node());
  links::UsbLink link(tree.paths());
  ASSERT_EQ(link.PresencePoll().status, "USB");
  ASSERT_TRUE(link.Port().ReaderAlive());
  box.Close();
  tree.LinkNode("lp0", "/nonexistent/lp0");
  ASSERT_TRUE(testsupport::WaitUntil([&] { return !link.Port().ReaderAlive(); }, std::chrono::seconds(5)));
  for (int i = 1; i < links::UsbLink::kNotReadyPolls; ++i) {
    const links::UsbLink::Presence p = link.PresencePoll();
    EXPECT_EQ(p.status, "USB");
    EXPECT_TRUE(p.problem.isEmpty()) << p.problem.toStdString();
  }
  EXPECT_FALSE(link.Port().IsOpen());
  EXPECT_FALSE(link.PresencePoll().problem.isEmpty());
}
