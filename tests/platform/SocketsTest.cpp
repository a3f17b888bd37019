// The socket classes and the cancellation on the system's own sockets
// (Linux, and Winsock under Wine), against Qt's sockets as the peer.
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/Cancellation.h"
#include "platform/DesktopShell.h"
#include "platform/LocalAddresses.h"
#include "platform/SocketApi.h"
#include "platform/TcpSocket.h"
#include "platform/UdpSocket.h"
#include "platform/Wakeup.h"

namespace {

using platform::TcpSocket;
using Clock = std::chrono::steady_clock;

// The same loopback address twice, as a string for TcpSocket and as a QHostAddress for Qt; on
// Linux any 127.x.x.x address reaches the loopback interface.
const QString kHost = QStringLiteral("127.0.31.1");
const QHostAddress kHostAddress{QStringLiteral("127.0.31.1")};

// A connected pair: ours, and the server's end of it.
struct Connected {
  QTcpServer server;
  TcpSocket ours;
  // Made a child of the server by nextPendingConnection, so it is deleted with it.
  QTcpSocket* theirs = nullptr;

  Connected() {
    // No look for a system proxy: its thread lives in an uninstrumented Qt.
    server.setProxy(QNetworkProxy::NoProxy);
    // Port 0 lets the system choose a free port, read back with serverPort().
    EXPECT_TRUE(server.listen(kHostAddress, 0));
    // The kernel completes the handshake before the server accepts, so Connect can finish before
    // waitForNewConnection runs.
    EXPECT_TRUE(ours.Connect(kHost, server.serverPort(), 3000)) << ours.ErrorText().toStdString();
    EXPECT_TRUE(server.waitForNewConnection(3000));
    theirs = server.nextPendingConnection();
    EXPECT_NE(theirs, nullptr);
  }
};

TEST(TcpSocket, BytesTravelBothWaysAndTheEndOfTheStreamIsSeen) {
  Connected c;
  ASSERT_NE(c.theirs, nullptr);
  const char request[] = "request";
  // sizeof counts the terminating NUL: 8 - 1 = 7 bytes go out.
  ASSERT_EQ(c.ours.WriteAll(request, sizeof request - 1, 3000), TcpSocket::Io::Done);
  ASSERT_TRUE(c.theirs->waitForReadyRead(3000));
  EXPECT_EQ(c.theirs->readAll(), QByteArray("request"));

  c.theirs->write("reply");
  ASSERT_TRUE(c.theirs->waitForBytesWritten(3000));
  char buf[64];
  size_t got = 0;
  QByteArray read;
  // Five bytes sent at once may still arrive over more than one ReadSome, so reads are gathered
  // until all five are in.
  while (read.size() < 5) {
    ASSERT_EQ(c.ours.ReadSome(buf, sizeof buf, got, 3000), TcpSocket::Io::Done);
    read.append(buf, qsizetype(got));
  }
  EXPECT_EQ(read, QByteArray("reply"));

  c.theirs->disconnectFromHost();
  // An orderly close from the peer reads as Closed.
  EXPECT_EQ(c.ours.ReadSome(buf, sizeof buf, got, 3000), TcpSocket::Io::Closed);
}

// The kernel reports a reset once; a quick look for data that met it must
// not leave the next read believing the peer closed in order.
TEST(TcpSocket, AResetStaysAFailureForEveryLaterReadAndWrite) {
#ifdef _WIN32
  // Under Wine a zero-linger close sometimes ends the stream in order.
  GTEST_SKIP() << "the peer's reset is not certain here";
#endif
  Connected c;
  ASSERT_NE(c.theirs, nullptr);
  // Linger on with a zero timeout makes the close send a reset instead of an orderly end.
  const linger hard{1, 0};
  ASSERT_EQ(::setsockopt(c.theirs->socketDescriptor(), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&hard),
                         sizeof hard),
            0);
  c.theirs->abort();
  char buf[8];
  size_t got = 0;
  ASSERT_EQ(c.ours.ReadSome(buf, sizeof buf, got, 3000), TcpSocket::Io::Failed);
  const int reset = c.ours.error();
  // A zero bound makes this an immediate look; it must report the same failure, not a closed
  // stream.
  EXPECT_EQ(c.ours.ReadSome(buf, sizeof buf, got, 0), TcpSocket::Io::Failed);
  EXPECT_EQ(c.ours.error(), reset);
  EXPECT_EQ(c.ours.WriteAll("x", 1, 1000), TcpSocket::Io::Failed);
  EXPECT_EQ(c.ours.error(), reset);
}

TEST(TcpSocket, AReadWithNothingComingEndsAtItsBound) {
  Connected c;
  char buf[8];
  size_t got = 0;
  const auto start = Clock::now();
  // The 3 s check leaves room for a slow machine while still catching a read that ignores its 100
  // ms bound.
  EXPECT_EQ(c.ours.ReadSome(buf, sizeof buf, got, 100), TcpSocket::Io::TimedOut);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
  EXPECT_FALSE(c.ours.HasPendingData());
}

TEST(TcpSocket, APortNobodyListensOnIsRefusedWithTheSystemsWords) {
  quint16 port = 0;
  {
    QTcpServer gone;
    gone.setProxy(QNetworkProxy::NoProxy);
    ASSERT_TRUE(gone.listen(kHostAddress, 0));
    port = gone.serverPort();
  }
  TcpSocket s;
  EXPECT_FALSE(s.Connect(kHost, port, 3000));
  // error() holds the system's error number.
  EXPECT_EQ(s.error(), ECONNREFUSED);
  EXPECT_FALSE(s.ErrorText().isEmpty());
  EXPECT_FALSE(s.IsOpen());
}

TEST(TcpSocket, CancellingEndsAWaitingReadAndAConnectAtOnce) {
  Connected c;
  platform::Cancellation cancel;
  c.ours.WatchCancel(&cancel);
  // The cancel may land before or during the read; either way the read must fail, since a
  // cancelled Cancellation stays signalled.
  std::thread canceller([&] { cancel.Cancel(); });
  char buf[8];
  size_t got = 0;
  const auto start = Clock::now();
  // The 20 s bound is far above the 5 s check, so only the cancel can end the read in time.
  EXPECT_EQ(c.ours.ReadSome(buf, sizeof buf, got, 20000), TcpSocket::Io::Failed);
  canceller.join();
  EXPECT_TRUE(c.ours.Cancelled());
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));

  TcpSocket again;
  again.WatchCancel(&cancel);
  // The server still listens, so the failure comes from the already cancelled Cancellation alone.
  EXPECT_FALSE(again.Connect(kHost, c.server.serverPort(), 3000));
  EXPECT_TRUE(again.Cancelled());
}

TEST(Cancellation, PauseEndsEarlyOnlyWhenCancelled) {
  platform::Cancellation cancel;
  // Without a cancel the whole 20 ms pass and Pause reports true.
  EXPECT_TRUE(cancel.Pause(20));
  int woken = 0;
  const platform::Cancellation::Hook hook = cancel.OnCancel([&] { ++woken; });
  cancel.Cancel();
  // A second Cancel runs no hook again: woken stays 1.
  cancel.Cancel();
  EXPECT_EQ(woken, 1);
  const auto start = Clock::now();
  EXPECT_FALSE(cancel.Pause(20000));
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
  platform::sock::PollFd p{cancel.Fd(), POLLIN, 0};
  EXPECT_EQ(platform::sock::Poll(&p, 1, 0), 1) << "stays readable for every later wait";
}

// A wake-up is woken and cleared over and over: each Clear() takes every
// Signal() before it, so the next wait sleeps until the next Signal().
TEST(Wakeup, EndsAWaitingReadEachTimeItIsSignalledAndNotAfterItIsCleared) {
  Connected c;
  platform::Wakeup wake;
  platform::sock::PollFd p{wake.Fd(), POLLIN, 0};
  for (int round = 0; round < 3; ++round) {
    // Before each round nothing is pending: a zero bound returns TimedOut at once.
    EXPECT_EQ(c.ours.WaitReadable(wake.Fd(), 0), TcpSocket::Wake::TimedOut) << round;
    std::thread waker([&] {
      // Round 0 signals once, round 2 three times; a single Clear must take them all.
      for (int i = 0; i <= round; ++i) wake.Signal();
    });
    const auto start = Clock::now();
    EXPECT_EQ(c.ours.WaitReadable(wake.Fd(), 20000), TcpSocket::Wake::Woken) << round;
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    waker.join();
    wake.Clear();
    EXPECT_EQ(platform::sock::Poll(&p, 1, 0), 0) << "a signal outlived Clear() in round " << round;
  }
  // Data on the socket is not taken for a wake-up.
  c.theirs->write("x", 1);
  c.theirs->waitForBytesWritten(3000);
  EXPECT_EQ(c.ours.WaitReadable(wake.Fd(), 5000), TcpSocket::Wake::Readable);
}

// Waits until the socket has a datagram, within a bound.
bool WaitForDatagram(const platform::UdpSocket& s) {
  platform::sock::PollFd p{s.Fd(), POLLIN, 0};
  return platform::sock::Poll(&p, 1, 3000) == 1;
}

TEST(UdpSocket, DatagramsComeWithTheirSenderAndTooLongOnesAreDropped) {
  platform::UdpSocket ours;
  // Port 0 asks for any free port; Bind returns 0 on success.
  ASSERT_EQ(ours.Bind(platform::UdpSocket::Family::IPv4, 0), 0);
  ASSERT_NE(ours.LocalPort(), 0);
  QUdpSocket sender;
  sender.setProxy(QNetworkProxy::NoProxy);
  // The sender uses another loopback address, so the reported sender can be told from the
  // receiver's own.
  ASSERT_TRUE(sender.bind(QHostAddress(QStringLiteral("127.0.31.2")), 0));
  char buf[16];
  size_t len = 0;
  QString from;
  // With nothing queued, Receive returns Nothing rather than blocking.
  EXPECT_EQ(ours.Receive(buf, sizeof buf, len, from), platform::UdpSocket::Recv::Nothing);

  sender.writeDatagram(QByteArray(100, 'x'), kHostAddress, ours.LocalPort());
  ASSERT_TRUE(WaitForDatagram(ours));
  // 100 bytes do not fit in 16: the datagram is reported TooLarge and dropped whole, since the
  // next Receive gets "hello", not its remainder.
  EXPECT_EQ(ours.Receive(buf, sizeof buf, len, from), platform::UdpSocket::Recv::TooLarge);

  sender.writeDatagram(QByteArray("hello"), kHostAddress, ours.LocalPort());
  ASSERT_TRUE(WaitForDatagram(ours));
  ASSERT_EQ(ours.Receive(buf, sizeof buf, len, from), platform::UdpSocket::Recv::Got);
  EXPECT_EQ(QByteArray(buf, qsizetype(len)), QByteArray("hello"));
#ifdef _WIN32
  // Wine names every loopback sender 127.0.0.1.
  EXPECT_TRUE(from.startsWith(QStringLiteral("127."))) << from.toStdString();
#else
  EXPECT_EQ(from, QStringLiteral("127.0.31.2"));
#endif
  // Each datagram is taken once; the queue is empty again.
  EXPECT_EQ(ours.Receive(buf, sizeof buf, len, from), platform::UdpSocket::Recv::Nothing);
}

TEST(LocalAddresses, AreDottedAddressesAndIncludeLoopback) {
  const QStringList all = platform::LocalIPv4Addresses();
  EXPECT_TRUE(all.contains(QStringLiteral("127.0.0.1"))) << all.join(u' ').toStdString();
  // Every entry must parse as a dotted IPv4 address, not a host name or IPv6 text.
  for (const QString& a : all) {
    QHostAddress parsed;
    EXPECT_TRUE(parsed.setAddress(a) && parsed.protocol() == QAbstractSocket::IPv4Protocol) << a.toStdString();
  }
}

#ifdef _WIN32
TEST(PingConsole, RefusesWhatIsNotAnAddressBeforeCmdReadsIt) {
  // A shell operator, a stray quote, a host name and an empty string are each refused, each with a
  // reason.
  for (const char* bad : {"127.0.0.1 & calc", "127.0.0.1\"", "localhost", ""}) {
    QString reason;
    EXPECT_FALSE(platform::Shell().StartPingConsole(QString::fromLatin1(bad), &reason)) << bad;
    EXPECT_FALSE(reason.isEmpty()) << bad;
  }
}
#endif

}  // namespace
