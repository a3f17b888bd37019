// The TCP link against a scripted box on loopback: reply timing, closing,
// refusal, leftovers and replies that do not fit.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>

#include "ChildProcess.h"
#include "MessageRecorder.h"
#include "QStringPrint.h"
#include "TestBox.h"
#include "links/net/NetLink.h"
#include "util/ErrorReport.h"

using links::NetLink;
using nettest::TestBox;

namespace {

const QString kCannotConnect = QStringLiteral(
    "The print server you want to connect to cannot be "
    "connected or is not in the same network segment, please "
    "check and try again");

using protocol::Outcome;

// Each test has its own address, so tests may run side by side.
NetLink LinkTo(const char *ip) { return NetLink(QString::fromLatin1(ip)); }

struct Read {
  QByteArray bytes;
  qint64 ms = 0;
  Outcome outcome = Outcome::Ok;
  QString message;
};

// One exchange, timed.
Read Exchange(NetLink &link, const QByteArray &request) {
  QElapsedTimer t;
  t.start();
  const protocol::LinkAnswer a = link.Exchange(request, std::chrono::milliseconds(0));
  return Read{a.bytes, t.elapsed(), a.outcome, a.message};
}

const QByteArray kRequest = nettest::HandFrame(R"({"cmd":"get_system_info"})");

TEST(NetLink, ReplyInOnePiece) {
  TestBox box("127.0.3.1");
  ASSERT_TRUE(box.listening());
  QByteArray received;
  const QByteArray reply = nettest::HandFrame(R"({"name":"box-30b"})");
  box.Serve([&](int fd) {
    received = nettest::ReadFrame(fd);
    nettest::WriteAll(fd, reply);
    nettest::WaitForEof(fd, 5000);
  });
  NetLink link = LinkTo("127.0.3.1");
  const Read r = Exchange(link, kRequest);
  box.Join();
  EXPECT_EQ(received, kRequest);
  EXPECT_EQ(r.bytes, reply);
  EXPECT_LT(r.ms, 1000);
}

// Header and body 300 ms apart: the whole frame comes back, as soon as it
// is complete.
TEST(NetLink, HeaderAndBodyApart) {
  TestBox box("127.0.3.2");
  ASSERT_TRUE(box.listening());
  const QByteArray reply = nettest::HandFrame(R"({"name":"split"})");
  box.Serve([&](int fd) {
    nettest::ReadFrame(fd);
    nettest::WriteAll(fd, reply.left(8));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the box's own pause
    nettest::WriteAll(fd, reply.mid(8, 5));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    nettest::WriteAll(fd, reply.mid(13));
    nettest::WaitForEof(fd, 5000);
  });
  NetLink link = LinkTo("127.0.3.2");
  const Read r = Exchange(link, kRequest);
  box.Join();
  EXPECT_EQ(r.bytes, reply);
  EXPECT_GE(r.ms, 550);
  EXPECT_LT(r.ms, 2000);
}

// Without the magic, the reply is what the first read brings.
TEST(NetLink, ReplyWithoutMagicIsTakenAsItComes) {
  TestBox box("127.0.3.3");
  ASSERT_TRUE(box.listening());
  box.Serve([&](int fd) {
    nettest::ReadFrame(fd);
    nettest::WriteAll(fd, "{\"plain\":");
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    nettest::WriteAll(fd, "1}");
    nettest::WaitForEof(fd, 5000);
  });
  NetLink link = LinkTo("127.0.3.3");
  const Read r = Exchange(link, kRequest);
  box.Join();
  EXPECT_EQ(r.bytes, QByteArray("{\"plain\":"));
  EXPECT_LT(r.ms, 900);
}

// A box that takes the connection and never answers: true, nothing, ~5 s.
// The frame that stops short of its announced size waits the same way and
// returns what came.
TEST(NetLink, SilenceAndShortFrameEndWithTheWait) {
  TestBox box("127.0.3.4");
  ASSERT_TRUE(box.listening());
  const QByteArray partial = nettest::HandFrame("{\"a\":1}", 40);
  const QByteArray askForPart = nettest::HandFrame(R"({"cmd":"get_network_info"})");
  // Which connection a session gets is up to the scheduler: the request
  // decides.
  const auto session = [&](int fd) {
    if (nettest::ReadFrame(fd) == askForPart) nettest::WriteAll(fd, partial);
    nettest::WaitForEof(fd, 8000);
  };
  box.Serve(session);
  box.Serve(session);
  NetLink link = LinkTo("127.0.3.4");
  // Both run at once, on two links: one wait of 5 s for both.
  NetLink other = LinkTo("127.0.3.4");
  Read silent, shortFrame;
  std::thread t([&] { shortFrame = Exchange(other, askForPart); });
  silent = Exchange(link, kRequest);
  t.join();
  box.Join();
  EXPECT_TRUE(silent.bytes.isEmpty());
  EXPECT_EQ(silent.outcome, Outcome::NoReply);
  EXPECT_EQ(silent.message, QStringLiteral("The print server did not answer within 5 s."));
  EXPECT_GE(silent.ms, 4900);
  EXPECT_LT(silent.ms, 6000);
  EXPECT_EQ(shortFrame.bytes, partial);
  EXPECT_GE(shortFrame.ms, 4900);
}

TEST(NetLink, CloseWithoutDataIsItsOwnOutcome) {
  TestBox box("127.0.3.5");
  ASSERT_TRUE(box.listening());
  box.Serve([&](int fd) { nettest::ReadFrame(fd); });
  NetLink link = LinkTo("127.0.3.5");
  const Read r = Exchange(link, kRequest);
  EXPECT_EQ(r.outcome, Outcome::Closed);
  EXPECT_EQ(r.message, QStringLiteral("The print server closed the connection without answering"));
  EXPECT_TRUE(r.bytes.isEmpty());
  box.Join();
}

// A reply that ends with the connection before its announced size: what
// came is kept.
TEST(NetLink, CloseAfterPartOfTheReplyKeepsIt) {
  TestBox box("127.0.3.6");
  ASSERT_TRUE(box.listening());
  const QByteArray partial = nettest::HandFrame("{\"a\":1}", 100);
  box.Serve([&](int fd) {
    nettest::ReadFrame(fd);
    nettest::WriteAll(fd, partial);
  });
  NetLink link = LinkTo("127.0.3.6");
  const Read r = Exchange(link, kRequest);
  EXPECT_EQ(r.bytes, partial);
  EXPECT_LT(r.ms, 2000);
  box.Join();  // the session uses partial
}

// Nothing is shown: the outcome says it, for the window to tell.
TEST(NetLink, RefusedConnectIsNotConnected) {
  testsupport::MessageRecorder recorder;
  for (const char *host : {"127.0.3.7", "", "  ", "127.0.3"}) {
    NetLink link = LinkTo(host);
    const Read r = Exchange(link, kRequest);
    EXPECT_EQ(r.outcome, Outcome::NotConnected) << host;
    EXPECT_EQ(r.message, kCannotConnect) << host;
    EXPECT_LT(r.ms, 1000) << host;
  }
  EXPECT_TRUE(recorder.Summary().isEmpty()) << recorder.Summary();
}

// A box whose accept queue is full drops the connection attempt: the
// connect gives up after its bound instead of the system's minutes.
TEST(NetLink, ConnectIsBounded) {
  TestBox box("127.0.3.8", 0);
  ASSERT_TRUE(box.listening());
  // Fill the queue: this one is completed by the kernel and never accepted.
  platform::TcpSocket first;
  ASSERT_TRUE(first.Connect(QStringLiteral("127.0.3.8"), NetLink::kPort, 3000));
  NetLink link = LinkTo("127.0.3.8");
  const Read r = Exchange(link, kRequest);
  EXPECT_EQ(r.outcome, Outcome::NotConnected);
  EXPECT_GE(r.ms, NetLink::kConnectTimeoutMs - 100);
  EXPECT_LT(r.ms, NetLink::kConnectTimeoutMs + 1000);
}

// Nothing is stored beyond the capacity; a reply that does not fit is an
// error, whether its header says so or it simply keeps coming.
TEST(NetLink, OversizeReplyIsRefusedWithinTheBuffer) {
  TestBox box("127.0.3.10");
  ASSERT_TRUE(box.listening());
  const QByteArray bigFrame = nettest::HandFrame(QByteArray(5000, 'x'));
  const QByteArray bigPlain(5000, 'y');
  const QByteArray exactFrame = nettest::HandFrame(QByteArray(4088, 'z'));
  for (const QByteArray *reply : {&bigFrame, &bigPlain}) {
    std::atomic<bool> written{false};
    box.Serve([&, reply](int fd) {
      nettest::ReadFrame(fd);
      nettest::WriteAll(fd, *reply);
      written = true;
      nettest::WaitForEof(fd, 5000);
    });
    NetLink link = LinkTo("127.0.3.10");
    link.SetReplyCapacity(4096);
    const Read r = Exchange(link, kRequest);
    EXPECT_EQ(r.outcome, Outcome::ReplyTooLong) << r.bytes.size();
    EXPECT_EQ(r.message, QStringLiteral("The print server's reply is too long (the tool "
                                        "takes at most 65535 bytes)"));
    // The link may see the overflow before the writer thread marks its
    // write done, so look only once the writer has finished.
    box.Join();
    EXPECT_TRUE(written.load());
  }
  // Exactly the capacity is fine.
  box.Serve([&](int fd) {
    nettest::ReadFrame(fd);
    nettest::WriteAll(fd, exactFrame);
    nettest::WaitForEof(fd, 5000);
  });
  NetLink link = LinkTo("127.0.3.10");
  link.SetReplyCapacity(4096);
  EXPECT_EQ(Exchange(link, kRequest).bytes, exactFrame);
  box.Join();

  // A whole frame that fills the buffer, with more behind it: the frame
  // counts, the rest is not taken for an overflow.
  box.Serve([&](int fd) {
    nettest::ReadFrame(fd);
    nettest::WriteAll(fd, exactFrame + "extra");
    nettest::WaitForEof(fd, 5000);
  });
  EXPECT_EQ(Exchange(link, kRequest).bytes, exactFrame);
  box.Join();
}

// A box that resets the connection after taking the request: the exchange
// fails with the system's reason.
TEST(NetLink, ResetConnectionFailsWithTheReason) {
  TestBox box("127.0.3.12");
  ASSERT_TRUE(box.listening());
  box.Serve([](int fd) {
    nettest::ReadFrame(fd);
    const linger reset{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  });
  NetLink link = LinkTo("127.0.3.12");
  const Read r = Exchange(link, kRequest);
  box.Join();
  EXPECT_EQ(r.outcome, Outcome::LinkFailed) << r.message.toStdString();
  EXPECT_TRUE(r.message.startsWith(QStringLiteral("Reading from the print server failed: ")))
      << r.message.toStdString();
}

}  // namespace

TEST(NetLink, HostNameLookUpIsBoundedWhenTheNameServerIsSilent) {
  // In a mount namespace of its own, the child's resolver asks a name server
  // on loopback that never answers; the look-up alone would take 10 s.
  if (geteuid() != 0) GTEST_SKIP() << "needs root for a mount namespace";
  testsupport::TempDir dir;
  const std::string conf = dir.File("resolv.conf");
  FILE *f = std::fopen(conf.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("nameserver 127.0.3.53\noptions timeout:5 attempts:2\n", f);
  std::fclose(f);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount(conf.c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0)
      _exit(77);
    const int silent = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(53);
    inet_pton(AF_INET, "127.0.3.53", &at.sin_addr);
    if (bind(silent, reinterpret_cast<sockaddr *>(&at), sizeof at) != 0) _exit(77);
    NetLink link(QStringLiteral("printserver.example"));
    const auto start = std::chrono::steady_clock::now();
    const bool opened = link.Exchange(kRequest, std::chrono::milliseconds(0)).outcome != Outcome::NotConnected;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    _exit(!opened && ms.count() < NetLink::kConnectTimeoutMs + 1500 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "could not set up the namespace";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
