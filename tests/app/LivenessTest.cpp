// The window's thread keeps handling its events while the slow parts of a
// command run: a broker that drops connection attempts, a box that takes the
// connection and never answers.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "Boxsim.h"
#include "MessageRecorder.h"
#include "WindowIdle.h"
#include "app/AppLinks.h"
#include "app/MainWindow.h"
#include "links/net/BoxSerial.h"
#include "platform/TcpSocket.h"
#include "util/OffThread.h"

namespace {

// The longest time between two ticks of a 10 ms timer while it runs: how
// long the window's thread went without handling an event.
class LongestGap {
 public:
  LongestGap() {
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      longest_ = std::max(longest_, clock_.restart());
      ++ticks_;
    });
    clock_.start();
    timer_.start(10);
  }
  qint64 Longest() const { return longest_; }
  int Ticks() const { return ticks_; }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 longest_ = 0;
  int ticks_ = 0;
};

// A listener whose queue is full: the kernel drops further connection
// attempts, as a firewall does.
class DroppingListener {
 public:
  explicit DroppingListener(const char *address, uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    ::inet_pton(AF_INET, address, &at.sin_addr);
    ok_ = ::bind(fd_, reinterpret_cast<sockaddr *>(&at), sizeof at) == 0 && ::listen(fd_, 0) == 0 &&
          filler_.Connect(QString::fromLatin1(address), port, 3000);
  }
  ~DroppingListener() { ::close(fd_); }
  bool ok() const { return ok_; }

 private:
  int fd_ = -1;
  bool ok_ = false;
  platform::TcpSocket filler_;
};

TEST(Liveness, RefreshThroughABrokerThatDropsConnectionAttempts) {
  DroppingListener broker("127.0.0.91", 61613);
  ASSERT_TRUE(broker.ok());
  testsupport::MessageRecorder rec;
  app::MainWindow w;
  w.firstConnectTimer->stop();
  // Not shown: the progress window is what paints while the work runs (and
  // the main window's large pictures would bring in Qt's image threads,
  // which a thread checker cannot follow).
  w.Links().SetMqttBroker(QStringLiteral("127.0.0.91"));
  links::MqttLinkTimes times;
  times.connectWait = 1000;
  w.Links().SetMqttTimes(times);
  w.ConnectTo(protocol::LinkKind::Internet, QStringLiteral("SN0091"));
  QElapsedTimer took;
  took.start();
  LongestGap gap;
  w.findChild<QPushButton *>(QStringLiteral("btn_refresh"))->click();
  EXPECT_TRUE(testsupport::WaitUntilIdle(w));
  EXPECT_GE(took.elapsed(), 900) << "the connect bound was not waited for";
  EXPECT_LT(gap.Longest(), 100) << "the window's thread stopped for that long";
  EXPECT_GT(gap.Ticks(), 50);
  EXPECT_EQ(rec.Summary(), QStringLiteral("3:The Internet service 127.0.0.91 "
                                          "cannot be reached; please check the "
                                          "network and try again"));
}

TEST(Liveness, AskingASilentBoxForItsSerial) {
  testsupport::Boxsim box("127.0.0.92", {"--misbehave", "silent"});
  ASSERT_TRUE(box.ready()) << box.Output();
  links::SerialProbe serial{links::SerialProbe::Outcome::Serial, QStringLiteral("unset")};
  QElapsedTimer took;
  took.start();
  LongestGap gap;
  util::RunOffThread([&] { serial = links::AskBoxSerial(QStringLiteral("127.0.0.92")); });
  EXPECT_EQ(serial.outcome, links::SerialProbe::Outcome::NoAnswer);
  EXPECT_GE(took.elapsed(), 4900) << "the box's silence was not waited for";
  EXPECT_LT(gap.Longest(), 100) << "the window's thread stopped for that long";
}

// What the job throws comes back to the caller, after the thread has ended.
TEST(Liveness, WhatTheWorkThrowsReachesTheCaller) {
  EXPECT_THROW(util::RunOffThread([] { throw std::runtime_error("from the worker"); }), std::runtime_error);
}

}  // namespace
