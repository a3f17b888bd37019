// Exchanges over the USB link against a pseudo-terminal playing the box, and
// the presence poll over a fake sysfs tree.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "MessageRecorder.h"
#include "UsbFixture.h"
#include "links/usb/UsbLink.h"
#include "protocol/ComPacket.h"
#include "protocol/Commands.h"
#include "util/ErrorReport.h"

using namespace std::chrono_literals;
using usbtest::Frame;

namespace {

const QByteArray kRequest = Frame(R"({"cmd":"get_system_info"})");

// A box plugged into a fake tree, and the link polled once so it is open.
class UsbLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.AddDevice("1-1", "0525", "a4a8", "lp0", box.node());
    ASSERT_EQ(link.PresencePoll(), "USB");
    ASSERT_TRUE(link.usbComm.ReaderAlive());
  }
  // Sends the request and checks that the box got exactly its bytes.
  void SendRequest() {
    ASSERT_TRUE(link.WriteUSB(reinterpret_cast<const uint8_t*>(kRequest.constData()), int(kRequest.size())));
    ASSERT_EQ(box.Read(int(kRequest.size()), 2s), kRequest);
  }
  // The box writes each chunk gapMs after the previous one, while the tool
  // waits.
  void ReplyLater(const std::vector<QByteArray>& chunks, int firstMs, int gapMs) {
    int at = firstMs;
    for (const QByteArray& c : chunks) {
      QTimer::singleShot(at, Qt::PreciseTimer, [this, c] { box.Write(c); });
      at += gapMs;
    }
  }

  usbtest::PtyBox box;
  usbtest::FakeUsbTree tree;
  UsbLink link{tree.paths()};
  uint8_t buf[4096] = {};
  uint32_t len = 0;
};

struct ReplyCase {
  const char* what;
  std::vector<QByteArray> chunks;
  bool whole;
  uint32_t len;
};

TEST_F(UsbLinkTest, ReplyCompletesOnlyWithMagicAndAnnouncedSize) {
  const QByteArray reply120 = Frame(QByteArray(120, 'x'));
  QByteArray short100 = Frame(QByteArray(100, 'y')).left(8 + 90);
  QByteArray wrongMagic = Frame("{}");
  wrongMagic[0] = char(0xAA);
  wrongMagic[1] = char(0x55);
  const std::vector<ReplyCase> cases = {
      {"3, 5 and 120 bytes", {reply120.left(3), reply120.mid(3, 5), reply120.mid(8)}, true, 128},
      {"header alone of an empty reply", {Frame("")}, true, 8},
      {"bytes past the frame come along", {Frame("{}") + "tail"}, true, 14},
      {"90 of 100 announced bytes", {short100.left(50), short100.mid(50)}, false, 0},
      {"wrong magic", {wrongMagic}, false, 0},
      {"header only in part", {reply120.left(7)}, false, 0},
  };
  for (const ReplyCase& c : cases) {
    SendRequest();
    const uint32_t waitMs = 800;
    QElapsedTimer t;
    t.start();
    ReplyLater(c.chunks, 20, 60);
    len = 0;
    std::memset(buf, 0xEE, sizeof buf);
    EXPECT_EQ(link.ReadUSB(buf, sizeof buf, len, waitMs, false), c.whole) << c.what;
    const qint64 took = t.elapsed();
    EXPECT_EQ(len, c.len) << c.what;
    if (c.whole) {
      // Finished with the last chunk, not at the end of the wait.
      EXPECT_GE(took, 20 + 60 * qint64(c.chunks.size() - 1)) << c.what;
      EXPECT_LT(took, qint64(waitMs)) << c.what;
      QByteArray all;
      for (const QByteArray& ch : c.chunks) all += ch;
      EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buf), int(len)), all) << c.what;
    } else {
      EXPECT_GE(took, qint64(waitMs)) << c.what;
      EXPECT_EQ(buf[0], 0xEE) << c.what << ": buffer touched on failure";
    }
  }
}

TEST_F(UsbLinkTest, BytesBeforeTheRequestAreDiscarded) {
  box.Write(Frame("stale") + "junk");
  ASSERT_TRUE(testsupport::WaitUntil([&] { return link.RecvBuf.Size() > 0; }, 2s));
  SendRequest();
  const QByteArray reply = Frame(R"({"ok":1})");
  ReplyLater({reply}, 10, 0);
  ASSERT_TRUE(link.ReadUSB(buf, sizeof buf, len, 2000, false));
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buf), int(len)), reply);
}

TEST_F(UsbLinkTest, TheScanWaitOutlastsTheUsualOne) {
  SendRequest();
  const QByteArray reply = Frame(R"({"ap":[]})");
  QElapsedTimer t;
  t.start();
  ReplyLater({reply}, 3000, 0);
  EXPECT_FALSE(link.ReadUSB(buf, sizeof buf, len, ComPacket::kUsbWaitMs, false));
  EXPECT_LT(t.elapsed(), 2900);
  // The same reply, still on its way, is taken by the longer wait.
  ASSERT_TRUE(link.ReadUSB(buf, sizeof buf, len, ComPacket::kUsbScanWaitMs, false));
  EXPECT_GE(t.elapsed(), 3000);
  EXPECT_LT(t.elapsed(), 6000);
  EXPECT_EQ(len, uint32_t(reply.size()));
}

TEST_F(UsbLinkTest, CommandsRunOverTheLink) {
  const ComPacket::Links previous = ComPacket::SetLinks({&link, nullptr, nullptr});
  // The request as the box sees it: magic, 25 text bytes, their sum 2365.
  const QByteArray request = QByteArray::fromHex("55AA19003D090000") + R"({"cmd":"get_system_info"})";
  QByteArray seen;
  auto answerAfter = [&](int ms, const QByteArray& payload) {
    QTimer::singleShot(ms, Qt::PreciseTimer, [&, payload] {
      seen = box.Read(int(request.size()), 1s);
      box.Write(Frame(payload));
    });
  };

  QString ret = QStringLiteral("before");
  answerAfter(50, R"({"name":"box"})");
  EXPECT_TRUE(ComPacket::get_system_info(ComPacket::kWayUsb, ret));
  EXPECT_EQ(seen, request);
  EXPECT_EQ(ret, R"({"name":"box"})");

  // No reply: the command fails and ret keeps its value.
  QElapsedTimer t;
  t.start();
  EXPECT_FALSE(ComPacket::get_system_info(ComPacket::kWayUsb, ret));
  EXPECT_GE(t.elapsed(), qint64(ComPacket::kUsbWaitMs));
  EXPECT_EQ(ret, R"({"name":"box"})");

  // The scan waits longer than any other command.
  box.Read(4096, 100ms);  // the request left unanswered above
  answerAfter(2500, R"({"ap":[]})");
  EXPECT_TRUE(ComPacket::get_wlan_ap_by_iwlist(ComPacket::kWayUsb, ret));
  EXPECT_EQ(ret, R"({"ap":[]})");
  ComPacket::SetLinks(previous);
}

TEST_F(UsbLinkTest, OversizedDataNeverOverrunsTheBuffers) {
  // A frame larger than the caller's buffer fails at once, with the error
  // every link gives for a reply too long, rather than at the end of the wait.
  SendRequest();
  box.Write(Frame(QByteArray(5000, 'z')));
  QElapsedTimer t;
  t.start();
  try {
    link.ReadUSB(buf, sizeof buf, len, 2000, false);
    ADD_FAILURE() << "an oversized frame was taken";
  } catch (const SFunc::AppError& e) {
    EXPECT_STREQ(e.what(), "The print server's reply is too long (the tool takes at most 65535 bytes)");
  }
  EXPECT_LT(t.elapsed(), 1500);
  ASSERT_TRUE(testsupport::WaitUntil([&] { return link.RecvBuf.Size() == 8 + 5000; }, 2s));  // all of it in

  // A whole frame followed by more than the receive area holds: the area
  // stops at its size and the caller gets no more than its capacity.
  SendRequest();
  const QByteArray frame = Frame(QByteArray(4000, 'a'));
  box.Write(frame + QByteArray(UsbLink::kRecvBufSize, 'b'));
  ASSERT_TRUE(testsupport::WaitUntil([&] { return link.RecvBuf.Size() == UsbLink::kRecvBufSize; }, 3s));
  EXPECT_FALSE(testsupport::WaitUntil([&] { return link.RecvBuf.Size() != UsbLink::kRecvBufSize; }, 200ms));
  ASSERT_TRUE(link.ReadUSB(buf, sizeof buf, len, 2000, false));
  EXPECT_EQ(len, sizeof buf);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buf), int(frame.size())), frame);
}

TEST_F(UsbLinkTest, UnplugClosesTheLinkWithinOnePollAndReplugReopens) {
  tree.RemoveDevice("1-1");
  box.Close();
  EXPECT_EQ(link.PresencePoll(), "");
  EXPECT_FALSE(link.usbComm.Opened());
  EXPECT_FALSE(link.isFindPrint());
  EXPECT_FALSE(link.WriteUSB(reinterpret_cast<const uint8_t*>(kRequest.constData()), int(kRequest.size())));

  usbtest::PtyBox again;
  tree.AddDevice("1-4", "0525", "a4a8", "lp1", again.node());
  EXPECT_EQ(link.PresencePoll(), "USB");
  EXPECT_TRUE(link.usbComm.ReaderAlive());
  EXPECT_EQ(link.usbComm.USBInfo().PrintAddr, tree.NodePath("lp1"));
}

TEST_F(UsbLinkTest, TheLongestReplyArrivesWhole) {
  SendRequest();
  const QByteArray frame = Frame(QByteArray(65535, 'l'));
  box.Write(frame);
  std::vector<uint8_t> big(ComPacket::kRecvBufferSize);
  ASSERT_TRUE(link.ReadUSB(big.data(), uint32_t(big.size()), len, 5000, false));
  ASSERT_EQ(len, uint32_t(frame.size()));
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(big.data()), int(len)), frame);
}

// Refresh sends two commands in a row: when the box goes between them, the
// second must not take the first one's reply for its own.
TEST_F(UsbLinkTest, AfterAnUnplugTheNextCommandFailsInsteadOfReadingTheLastReply) {
  const ComPacket::Links previous = ComPacket::SetLinks({&link, nullptr, nullptr});
  QTimer::singleShot(50, Qt::PreciseTimer, [this] {
    box.Read(int(kRequest.size()), 1s);
    box.Write(Frame(R"({"name":"box"})"));
  });
  QString ret;
  ASSERT_TRUE(ComPacket::get_system_info(ComPacket::kWayUsb, ret));
  tree.RemoveDevice("1-1");
  box.Close();
  EXPECT_EQ(link.PresencePoll(), "");
  ret = QStringLiteral("kept");
  QElapsedTimer t;
  t.start();
  EXPECT_FALSE(ComPacket::get_network_info(ComPacket::kWayUsb, ret));
  EXPECT_GE(t.elapsed(), qint64(ComPacket::kUsbWaitMs));
  EXPECT_EQ(ret, QStringLiteral("kept"));
  ComPacket::SetLinks(previous);
}

TEST_F(UsbLinkTest, UnplugDuringAReplyWaitEndsTheWaitCleanly) {
  SendRequest();
  box.Write(Frame("{}").left(5));  // a reply begun, never finished
  QString panel = QStringLiteral("unset");
  QTimer::singleShot(100, [&] {
    tree.RemoveDevice("1-1");
    box.Close();
    panel = link.PresencePoll();  // stops the reader while the wait runs
  });
  EXPECT_FALSE(link.ReadUSB(buf, sizeof buf, len, 500, false));
  EXPECT_EQ(panel, "");
  EXPECT_FALSE(link.usbComm.Opened());
}

TEST_F(UsbLinkTest, ReaderEndsWhenTheBoxHangsUpAndThePollReopens) {
  // The node stays (same path), but the box behind it starts afresh.
  usbtest::PtyBox second;
  box.Close();
  ASSERT_TRUE(testsupport::WaitUntil([&] { return !link.usbComm.ReaderAlive(); }, 2s));
  tree.LinkNode("lp0", second.node());
  EXPECT_EQ(link.PresencePoll(), "USB");
  ASSERT_TRUE(link.usbComm.ReaderAlive());
  ASSERT_TRUE(link.WriteUSB(reinterpret_cast<const uint8_t*>(kRequest.constData()), int(kRequest.size())));
  EXPECT_EQ(second.Read(int(kRequest.size()), 2s), kRequest);
}

TEST_F(UsbLinkTest, WriteGivesUpAfterItsBoundWhenTheBoxTakesNothing) {
  const QByteArray big(1 << 20, 'w');
  QElapsedTimer t;
  t.start();
  const int written = link.usbComm.WriteData(reinterpret_cast<const uint8_t*>(big.constData()), int(big.size()));
  EXPECT_LT(written, big.size());
  EXPECT_GE(t.elapsed(), TUSBComm::kWriteWaitMs - 50);
  EXPECT_LT(t.elapsed(), TUSBComm::kWriteWaitMs + 1500);
}

TEST_F(UsbLinkTest, WaitingForNoReplyLeavesTheProcessorIdle) {
  SendRequest();
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  QElapsedTimer t;
  t.start();
  EXPECT_FALSE(link.ReadUSB(buf, sizeof buf, len, 2000, false));
  const qint64 wall = t.elapsed();
  getrusage(RUSAGE_SELF, &after);
  auto ms = [](const timeval& v) { return v.tv_sec * 1000.0 + v.tv_usec / 1000.0; };
  const double cpuMs = ms(after.ru_utime) - ms(before.ru_utime) + ms(after.ru_stime) - ms(before.ru_stime);
  RecordProperty("cpu_ms_during_2s_wait", std::to_string(cpuMs));
  std::printf("CPU time during a %lld ms wait with no reply: %.1f ms\n", static_cast<long long>(wall), cpuMs);
  EXPECT_GE(wall, 2000);
  EXPECT_LT(cpuMs, 200.0);
}

TEST(UsbLinkPoll, AFailedOpenIsReportedOnceAndRetried) {
  testsupport::MessageRecorder messages;
  usbtest::FakeUsbTree tree;
  tree.AddDevice("1-1", "0525", "a4a8", "lp0", "/etc/hostname");  // there, but no device
  UsbLink link(tree.paths());
  EXPECT_EQ(link.PresencePoll(), "USB");
  EXPECT_EQ(link.PresencePoll(), "USB");
  EXPECT_EQ(messages.Summary(), "4:Error opening serial port.");
  EXPECT_FALSE(link.usbComm.Opened());

  usbtest::PtyBox box;
  tree.LinkNode("lp0", box.node());
  EXPECT_EQ(link.PresencePoll(), "USB");
  EXPECT_TRUE(link.usbComm.ReaderAlive());
  EXPECT_EQ(messages.messages().size(), 1u);
}

TEST(UsbComm, StartCommErrors) {
  usbtest::PtyBox box;
  TUSBComm comm;
  comm.SetDeviceNode(QString::fromStdString(box.node()));
  comm.StartComm();  // not found yet: nothing happens
  EXPECT_FALSE(comm.Opened());
  comm.FindPrinter();
  comm.StartComm();
  auto message = [&] {
    try {
      comm.StartComm();
    } catch (const ECommsError& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  EXPECT_EQ(message(), "This serial port already opened");
  comm.StopComm();

  // One descriptor left: the device opens, its stop descriptor cannot.
  rlimit old{};
  getrlimit(RLIMIT_NOFILE, &old);
  int highest = 0;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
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
  const std::string eventError = message();
  for (int fd : fillers) ::close(fd);
  setrlimit(RLIMIT_NOFILE, &old);
  EXPECT_EQ(eventError, "Unable to create event");
  EXPECT_FALSE(comm.Opened());

  comm.SetDeviceNode(QStringLiteral("/etc/hostname"));  // not a device
  comm.FindPrinter();
  EXPECT_EQ(message(), "Error opening serial port");
}

TEST(UsbComm, EmptyReadsAreNotDeliveredAndEndTheReader) {
  TUSBComm comm;
  int deliveries = 0;
  comm.OnReceiveData = [&](TUSBComm*, const uint8_t*, uint16_t) { ++deliveries; };
  comm.SetDeviceNode(QStringLiteral("/dev/null"));  // always readable, never any data
  comm.FindPrinter();
  comm.StartComm();
  ASSERT_TRUE(comm.Opened());
  EXPECT_TRUE(testsupport::WaitUntil([&] { return !comm.ReaderAlive(); }, 2s));
  QCoreApplication::processEvents();
  EXPECT_EQ(deliveries, 0);
}

TEST(UsbComm, ChunksArriveInOrderOnTheUiThread) {
  usbtest::PtyBox box;
  TUSBComm comm;
  QByteArray got;
  comm.OnReceiveData = [&](TUSBComm* sender, const uint8_t* b, uint16_t n) {
    EXPECT_EQ(sender, &comm);
    got.append(reinterpret_cast<const char*>(b), n);
  };
  comm.SetDeviceNode(QString::fromStdString(box.node()));
  comm.FindPrinter();
  comm.StartComm();
  QByteArray sent;
  for (int i = 0; i < 200; ++i) {
    const QByteArray piece = QByteArray::number(i) + ';';
    box.Write(piece);
    sent += piece;
  }
  EXPECT_TRUE(testsupport::WaitUntil([&] { return got.size() >= sent.size(); }, 3s));
  EXPECT_EQ(got, sent);
  comm.StopComm();  // with the reader idle in poll: must return at once
  EXPECT_FALSE(comm.Opened());
}

}  // namespace

// The kernel makes the printer device a moment after the box appears, or not
// at all when its driver is missing: quiet for a few polls, then one message
// that names what is missing, and the link opens once the device is there.
TEST(UsbLinkPoll, APresentBoxWithoutItsDeviceIsReportedOnceAfterAFewPolls) {
  const struct {
    const char* what;
    std::string lp;
    const char* named;
  } cases[] = {
      {"device named but not made", "lp0", "/usb/lp0 is not there"},
      {"no printer interface at all", "", "has made no printer device"},
  };
  for (const auto& c : cases) {
    testsupport::MessageRecorder messages;
    usbtest::FakeUsbTree tree;
    tree.AddDevice("1-1", "0525", "a4a8", c.lp);
    UsbLink link(tree.paths());
    for (int i = 1; i < UsbLink::kNotReadyPolls; ++i) EXPECT_EQ(link.PresencePoll(), "USB") << c.what;
    EXPECT_TRUE(messages.messages().empty()) << c.what;
    for (int i = 0; i < 3; ++i) link.PresencePoll();
    ASSERT_EQ(messages.messages().size(), 1u) << c.what;
    EXPECT_TRUE(messages.Summary().contains(QString::fromLatin1(c.named))) << c.what << ": " << messages.Summary().toStdString();
    EXPECT_TRUE(messages.Summary().contains(QStringLiteral("modprobe usblp"))) << c.what;
    EXPECT_FALSE(link.usbComm.Opened());

    usbtest::PtyBox box;
    if (c.lp.empty()) {
      tree.RemoveDevice("1-1");
      tree.AddDevice("1-1", "0525", "a4a8", "lp0");
    }
    tree.LinkNode("lp0", box.node());
    EXPECT_EQ(link.PresencePoll(), "USB") << c.what;
    EXPECT_TRUE(link.usbComm.ReaderAlive()) << c.what;
    EXPECT_EQ(messages.messages().size(), 1u) << c.what;
  }
}

// The box starts anew while its link is open: the reader ends on the old
// device, and the new one is not there yet. That is the same grace, not an
// open failure at once.
TEST(UsbLinkPoll, ABoxThatStartsAnewGetsTheSameGrace) {
  testsupport::MessageRecorder messages;
  usbtest::FakeUsbTree tree;
  usbtest::PtyBox box;
  tree.AddDevice("1-1", "0525", "a4a8", "lp0", box.node());
  UsbLink link(tree.paths());
  ASSERT_EQ(link.PresencePoll(), "USB");
  ASSERT_TRUE(link.usbComm.ReaderAlive());
  box.Close();
  tree.LinkNode("lp0", "/nonexistent/lp0");
  ASSERT_TRUE(testsupport::WaitUntil([&] { return !link.usbComm.ReaderAlive(); }, std::chrono::seconds(5)));
  for (int i = 1; i < UsbLink::kNotReadyPolls; ++i) EXPECT_EQ(link.PresencePoll(), "USB");
  EXPECT_TRUE(messages.messages().empty()) << messages.Summary().toStdString();
  EXPECT_FALSE(link.usbComm.Opened());
  link.PresencePoll();
  EXPECT_EQ(messages.messages().size(), 1u);
}
