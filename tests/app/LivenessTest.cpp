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
#include "DroppingListener.h"
#include "MessageRecorder.h"
#include "WindowIdle.h"
#include "app/AppLinks.h"
#include "app/MainWindow.h"
#include "links/net/BoxSerial.h"
#include "platform/TcpSocket.h"
#include "util/Requests.h"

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

TEST(Liveness, RefreshThroughABrokerThatDropsConnectionAttempts) {
  testsupport::DroppingListener broker("127.0.0.91", 61613);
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
  util::Requests requests;
  bool delivered = false;
  requests.Start<links::SerialProbe>(
      [](const util::Requests::ToOwner &) { return links::AskBoxSerial(QStringLiteral("127.0.0.92")); },
      [&](links::SerialProbe &answer) {
        serial = answer;
        delivered = true;
      });
  ASSERT_TRUE(testsupport::WaitUntil([&] { return delivered; }, std::chrono::seconds(60)));
  EXPECT_EQ(serial.outcome, links::SerialProbe::Outcome::NoAnswer);
  EXPECT_GE(took.elapsed(), 4900) << "the box's silence was not waited for";
  EXPECT_LT(gap.Longest(), 100) << "the window's thread stopped for that long";
}

}  // namespace
