// The client and the Internet link against a real mosquitto on a loopback
// address of each test's own, with a box played by libmosquitto.
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <cstring>

#include "ChildProcess.h"
#include "MessageRecorder.h"
#include "MosquittoBroker.h"
#include "MqttLink.h"
#include "MqttTestUtil.h"
#include "QStringPrint.h"
#include "protocol/Commands.h"
#include "util/ErrorReport.h"

using namespace mqtttest;
using namespace std::chrono_literals;
using testsupport::WaitUntil;

namespace {

constexpr char kSerial[] = "SN123";

double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// A broker on address, a link aimed at it with device id SN123.
struct LinkOnBroker {
  explicit LinkOnBroker(const std::string &address,
                        const MosquittoBroker::Users &users = {{kToolUser, kToolPassword}}) {
    started = broker.Start(address, users);
    link.SetBrokerHost(QString::fromStdString(address));
  }
  MosquittoBroker broker;
  bool started = false;
  testsupport::MessageRecorder boxes;
  std::shared_ptr<links::MqttLink> shared = std::make_shared<links::MqttLink>(QString(kSerial));
  links::MqttLink &link = *shared;
  protocol::BoxSession session{shared};
};

}  // namespace

TEST(MqttBroker, ClientConnectsSubscribesAndReceivesItsOwnPublish) {
  MosquittoBroker broker;
  ASSERT_TRUE(broker.Start("127.0.0.31")) << broker.Log();
  // The tool's credentials, a wrong password, an unknown user.
  const struct {
    const char *user;
    const char *pass;
    int code;
  } cases[] = {{kToolUser, kToolPassword, 0}, {kToolUser, "wrong", 5}, {"nobody", kToolPassword, 5}};
  for (const auto &c : cases) {
    links::MqttClient client("127.0.0.31", 61613);
    client.ClientID = "ruze3-test";
    client.USER = c.user;
    client.PASS = c.pass;
    int connack = -1, subId = -1, subQos = -1;
    QByteArray topic, payload;
    client.OnConnAck = [&](links::MqttClient *, int rc) { connack = rc; };
    client.OnSubAck = [&](links::MqttClient *, int id, int qos) { subId = id, subQos = qos; };
    client.OnPublish = [&](links::MqttClient *, const QByteArray &t, const QByteArray &p) { topic = t, payload = p; };
    ASSERT_TRUE(client.Connect());
    ASSERT_TRUE(WaitUntil([&] { return connack >= 0; }, 5000ms)) << c.pass << broker.Log();
    EXPECT_EQ(connack, c.code) << c.user << "/" << c.pass;
    if (c.code != 0) {
      // The broker hangs up; the reader stops instead of spinning.
      EXPECT_TRUE(WaitUntil([&] { return !client.ReaderRunning(); }, 5000ms));
      continue;
    }
    EXPECT_EQ(client.Subscribe("a/b"), 1);
    ASSERT_TRUE(WaitUntil([&] { return subId >= 0; }, 5000ms));
    EXPECT_EQ(subId, 1);
    EXPECT_EQ(subQos, 0);
    EXPECT_TRUE(client.Publish("a/b", QByteArray("hi\0there", 8)));
    ASSERT_TRUE(WaitUntil([&] { return !payload.isEmpty(); }, 5000ms));
    EXPECT_EQ(topic, "a/b");
    EXPECT_EQ(payload, QByteArray("hi\0there", 8));
    EXPECT_EQ(client.Unsubscribe("a/b"), 2);
    EXPECT_TRUE(client.Disconnect());
    EXPECT_FALSE(client.ReaderRunning());
  }
}

TEST(MqttLink, FullExchangeThroughTheBroker) {
  LinkOnBroker t("127.0.0.32");
  ASSERT_TRUE(t.started) << t.broker.Log();
  Responder box;
  const std::string reply = R"({"software":"20220331.1","mqtt":{"dvsno":"SN123"}})";
  ASSERT_TRUE(box.Start("127.0.0.32", kSerial, {reply}));

  ASSERT_TRUE(t.link.OpenMQTT()) << t.broker.Log();
  EXPECT_TRUE(t.link.mqtt_sub);
  const char request[] = R"({"cmd":"get_system_info"})";
  EXPECT_TRUE(t.link.WriteMQTT(request, int(std::strlen(request))));
  const protocol::LinkAnswer answer = t.link.ReadMQTT(64);
  ASSERT_EQ(answer.outcome, protocol::Outcome::Ok);
  EXPECT_EQ(answer.bytes.toStdString(), reply);
  EXPECT_EQ(box.LastRequest(), request);  // bare JSON on the topic SN123

  // Never more than the capacity: a reply that does not fit is refused.
  EXPECT_EQ(t.link.ReadMQTT(5).outcome, protocol::Outcome::ReplyTooLong);

  // The close waits for the broker's UNSUBACK, not for a fixed pause: the
  // unsubscription is through before the disconnect goes out.
  t.link.CloseMQTT();
  EXPECT_TRUE(t.link.mqtt_unsub);
  EXPECT_EQ(t.link.MQTTClient, nullptr);
  EXPECT_TRUE(t.boxes.messages().empty());
}

// Every message replaces the one before; the read takes what is there when
// it first looks.
TEST(MqttLink, TwoRepliesTheLastBeforeTheReadWins) {
  LinkOnBroker t("127.0.0.33");
  ASSERT_TRUE(t.started) << t.broker.Log();
  Responder box;
  ASSERT_TRUE(box.Start("127.0.0.33", kSerial, {R"({"n":1})", R"({"n":2})"}));
  ASSERT_TRUE(t.link.OpenMQTT());
  t.link.WriteMQTT("{}", 2);
  // The UI thread is busy while both replies come in, so both are queued
  // for it by the time the read looks.
  ::usleep(300 * 1000);
  EXPECT_EQ(t.link.ReadMQTT(32).bytes.toStdString(), R"({"n":2})");
  t.link.CloseMQTT();
}

TEST(MqttLink, SilentBoxIsNoReplyAfterTheWait) {
  LinkOnBroker t("127.0.0.34");
  ASSERT_TRUE(t.started) << t.broker.Log();
  Responder box;
  ASSERT_TRUE(box.Start("127.0.0.34", kSerial, {}));
  ASSERT_TRUE(t.link.OpenMQTT());
  t.link.WriteMQTT("{}", 2);
  // While the link waits, other handlers run; a second exchange started by
  // one of them is refused instead of replacing the client in use.
  int ticks = 0;
  int nestedOpen = -1;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    if (++ticks == 3) nestedOpen = t.link.OpenMQTT();
  });
  tick.start(50);
  QElapsedTimer clock;
  clock.start();
  const double cpu = CpuSeconds();
  const protocol::LinkAnswer answer = t.link.ReadMQTT(16);
  const qint64 waited = clock.elapsed();
  EXPECT_EQ(answer.outcome, protocol::Outcome::NoReply);
  EXPECT_EQ(answer.message, QStringLiteral("The print server did not answer within 5 s."));
  EXPECT_GE(waited, 5000);
  EXPECT_LT(waited, 6000);
  EXPECT_GT(ticks, 50);
  EXPECT_LT(CpuSeconds() - cpu, 1.0) << "the wait must leave the CPU idle";
  EXPECT_EQ(nestedOpen, 0);
  EXPECT_EQ(box.Requests(), 1);
  tick.stop();
  t.link.CloseMQTT();
  EXPECT_TRUE(t.boxes.messages().empty());
}

class MqttLinkRefused : public ::testing::TestWithParam<int> {};

TEST_P(MqttLinkRefused, OpenFailsAfterItsWaitAndClosesTheClient) {
  // 0: the broker does not know the user; 1: the password is wrong.
  const std::string address = GetParam() == 0 ? "127.0.0.35" : "127.0.0.36";
  const MosquittoBroker::Users users = GetParam() == 0 ? MosquittoBroker::Users{{"someone", kToolPassword}}
                                                       : MosquittoBroker::Users{{kToolUser, "other"}};
  LinkOnBroker t(address, users);
  ASSERT_TRUE(t.started) << t.broker.Log();
  QElapsedTimer clock;
  clock.start();
  const double cpu = CpuSeconds();
  EXPECT_FALSE(t.link.OpenMQTT());
  EXPECT_GE(clock.elapsed(), 10000);
  EXPECT_LT(clock.elapsed(), 11500);
  EXPECT_LT(CpuSeconds() - cpu, 1.0);
  EXPECT_FALSE(t.link.mqtt_sub);
  EXPECT_EQ(t.link.MQTTClient, nullptr);
  EXPECT_TRUE(t.boxes.messages().empty()) << t.boxes.Summary().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Credentials, MqttLinkRefused, ::testing::Values(0, 1));

TEST(MqttLink, UnreachableBrokerFailsAtOnce) {
  testsupport::MessageRecorder boxes;
  links::MqttLink link(QString(kSerial), "127.0.0.37");  // nothing listens there
  QElapsedTimer clock;
  clock.start();
  const protocol::LinkAnswer answer = link.Exchange("{}", std::chrono::milliseconds(0));
  EXPECT_LT(clock.elapsed(), 2000);
  EXPECT_EQ(answer.outcome, protocol::Outcome::NotConnected);
  EXPECT_EQ(answer.message, QStringLiteral("The Internet service 127.0.0.37 cannot be reached; "
                                           "please check the network and try again"));
  EXPECT_EQ(link.MQTTClient, nullptr);
  EXPECT_TRUE(boxes.messages().empty());
}

TEST(MqttLink, CommandThroughTheExchange) {
  LinkOnBroker t("127.0.0.38");
  ASSERT_TRUE(t.started) << t.broker.Log();
  Responder box;
  const std::string reply = R"({"name":"box"})";
  ASSERT_TRUE(box.Start("127.0.0.38", kSerial, {reply}));
  const protocol::Reply got = protocol::get_system_info(t.session);
  ASSERT_TRUE(got.Ok()) << got.message.toStdString();
  EXPECT_EQ(got.text.toStdString(), reply);
  // Bare JSON on the topic SN123: no frame header in front.
  EXPECT_EQ(box.LastRequest(), R"({"cmd":"get_system_info"})");
}

// The longest reply a frame could carry arrives whole; a longer one is the
// same clear error as on the other links, not a reply cut short.
TEST(MqttLink, LongRepliesArriveWholeAndLongerOnesAreRefused) {
  LinkOnBroker t("127.0.0.45");
  ASSERT_TRUE(t.started) << t.broker.Log();
  const std::string longest = R"({"pad":")" + std::string(65535 - 10, 'a') + R"("})";
  {
    Responder box;
    ASSERT_TRUE(box.Start("127.0.0.45", kSerial, {longest}));
    const protocol::Reply got = protocol::get_wlan_ap_by_iwlist(t.session);
    EXPECT_EQ(got.text.size(), 65535);
    EXPECT_EQ(got.text.toStdString(), longest);
  }
  {
    Responder box;
    ASSERT_TRUE(box.Start("127.0.0.45", kSerial, {longest + " "}));
    const protocol::Reply got = protocol::get_wlan_ap_by_iwlist(t.session);
    EXPECT_EQ(got.outcome, protocol::Outcome::ReplyTooLong);
    EXPECT_EQ(got.message, QStringLiteral("The print server's reply is too long (the tool "
                                          "takes at most 65535 bytes)"));
    EXPECT_TRUE(got.text.isEmpty());
    EXPECT_FALSE(t.session.InFlight());
  }
}

TEST(MqttLink, BoxSimulatorAnswersThroughTheBroker) {
  LinkOnBroker t("127.0.0.40");
  ASSERT_TRUE(t.started) << t.broker.Log();
  testsupport::ChildProcess box;
  ASSERT_TRUE(box.Start(testsupport::BinPath("boxsim"), {"--address", "127.0.0.41", "--announce-to", "off", "--serial",
                                                         kSerial, "--broker", "127.0.0.40"}));
  ASSERT_TRUE(WaitUntil([&] { return box.Log().find("boxsim ready") != std::string::npos; }, 5000ms)) << box.Log();
  ASSERT_TRUE(t.broker.WaitForSubscription(kSerial)) << box.Log() << t.broker.Log();
  const QString ret = protocol::get_system_info(t.session).Text();
  const QJsonObject doc = QJsonDocument::fromJson(ret.toUtf8()).object();
  EXPECT_EQ(doc.value("mqtt").toObject().value("dvsno").toString(), kSerial) << ret.toStdString() << box.Log();
}
