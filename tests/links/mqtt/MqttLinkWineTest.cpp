// The Internet link built for Windows, under Wine, against Linux peers on
// loopback: a private mosquitto and a boxsim serving through it, both
// started by the CTest fixture around this program (wine-peers.sh). What
// differs from Linux here is the socket layer and the wake-up that ends an
// exchange from another thread.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <thread>

#include "MqttLink.h"
#include "WaitUntil.h"
#include "protocol/BoxSession.h"
#include "protocol/Commands.h"

using namespace std::chrono_literals;

namespace {

const QString kBroker = QStringLiteral(RUZE_WINE_BROKER);
constexpr char kSerial[] = RUZE_WINE_SERIAL;

// How often the broker has logged a subscription to exactly topic. Its log
// is a Linux file, seen through Wine's drive for the Unix root.
int Subscriptions(const QByteArray &topic) {
  QFile log(QStringLiteral("Z:" RUZE_WINE_PEERS_DIR "/broker.log"));
  if (!log.open(QIODevice::ReadOnly)) return -1;
  return int(log.readAll().count(" 0 " + topic + "\n"));
}

TEST(MqttLinkOnWindows, TheBoxAnswersThroughTheBroker) {
  auto link = std::make_shared<links::MqttLink>(QString::fromLatin1(kSerial), kBroker);
  protocol::BoxSession session{link};
  const QString reply = protocol::get_system_info(session).Text();
  const QJsonObject doc = QJsonDocument::fromJson(reply.toUtf8()).object();
  EXPECT_EQ(doc.value("mqtt").toObject().value("dvsno").toString(), QString::fromLatin1(kSerial))
      << reply.toStdString();
}

// Cancel wakes the exchange's wait from another thread at once; the next
// exchange starts with the wake-up cleared (else it would end as cancelled
// instead of waiting for its reply), and can be cancelled again.
TEST(MqttLinkOnWindows, CancelEndsTheWaitForASilentBoxAtOnceAndOnlyThatExchange) {
  const QByteArray silent = "SNWINESILENT";
  links::MqttLink link(QString::fromLatin1(silent), kBroker);
  links::MqttLinkTimes times;
  times.replyWait = 500;
  link.SetTimes(times);
  const int before = Subscriptions(silent + "@return");
  ASSERT_GE(before, 0) << "the broker's log cannot be read";
  const auto cancelledOnceAsked = [&](int subscriptions) {
    protocol::LinkAnswer answer;
    std::thread asking([&] { answer = link.Exchange(R"({"cmd":"get_system_info"})", 0ms); });
    const bool subscribed =
        testsupport::WaitUntil([&] { return Subscriptions(silent + "@return") == subscriptions; }, 10s);
    QElapsedTimer clock;
    clock.start();
    link.Cancel();
    asking.join();
    EXPECT_TRUE(subscribed) << answer.message.toStdString();
    EXPECT_LT(clock.elapsed(), 400);
    EXPECT_EQ(answer.outcome, protocol::Outcome::Cancelled);
  };
  cancelledOnceAsked(before + 1);
  const protocol::LinkAnswer waited = link.Exchange(R"({"cmd":"get_system_info"})", 0ms);
  EXPECT_EQ(waited.outcome, protocol::Outcome::NoReply) << waited.message.toStdString();
  cancelledOnceAsked(before + 3);
}

TEST(MqttLinkOnWindows, ABrokerAddressNobodyListensOnFailsAtOnce) {
  links::MqttLink link(QString::fromLatin1(kSerial), QStringLiteral(RUZE_WINE_NO_BROKER));
  QElapsedTimer clock;
  clock.start();
  const protocol::LinkAnswer answer = link.Exchange("{}", 0ms);
  EXPECT_EQ(answer.outcome, protocol::Outcome::NotConnected);
  EXPECT_EQ(answer.message, QStringLiteral("The Internet service " RUZE_WINE_NO_BROKER
                                           " cannot be reached; please check the network and try again"));
  EXPECT_LT(clock.elapsed(), 3000);
}

}  // namespace
