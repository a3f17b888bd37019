// The client and the Internet link against a real mosquitto on a loopback
// address of each test's own, with a box played by libmosquitto.
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstring>
#include <thread>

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
  using Status = links::MqttClient::Status;
  using links::mqtt::PacketType;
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
    links::MqttClient::Incoming p;
    ASSERT_EQ(client.Connect({"ruze3-test", c.user, c.pass}, 3000), Status::Done);
    ASSERT_EQ(client.Receive(p, 5000), Status::Done) << broker.Log();
    int connack = -1;
    ASSERT_EQ(p.type, PacketType::ConnAck);
    ASSERT_TRUE(links::mqtt::ParseConnAck(p.body, connack));
    EXPECT_EQ(connack, c.code) << c.user << "/" << c.pass;
    if (c.code != 0) {
      EXPECT_EQ(client.Receive(p, 5000), Status::Closed) << "the broker hangs up";
      continue;
    }
    uint16_t id = 0;
    ASSERT_EQ(client.Subscribe("a/b", id), Status::Done);
    EXPECT_EQ(id, 1);
    ASSERT_EQ(client.Receive(p, 5000), Status::Done);
    int subId = -1, subQos = -1;
    ASSERT_TRUE(p.type == PacketType::SubAck && links::mqtt::ParseSubAck(p.body, subId, subQos));
    EXPECT_EQ(subId, 1);
    EXPECT_EQ(subQos, 0);
    EXPECT_EQ(client.Publish("a/b", QByteArray("hi\0there", 8)), Status::Done);
    ASSERT_EQ(client.Receive(p, 5000), Status::Done);
    QByteArray topic, payload;
    ASSERT_TRUE(p.type == PacketType::Publish && links::mqtt::ParsePublish(p.body, topic, payload));
    EXPECT_EQ(topic, "a/b");
    EXPECT_EQ(payload, QByteArray("hi\0there", 8));
    EXPECT_EQ(client.Unsubscribe("a/b", id), Status::Done);
    EXPECT_EQ(id, 2);
    EXPECT_EQ(client.Disconnect(), Status::Done);
    EXPECT_FALSE(client.IsConnected());
  }
}

TEST(MqttLink, FullExchangeThroughTheBroker) {
  LinkOnBroker t("127.0.0.32");
  ASSERT_TRUE(t.started) << t.broker.Log();
  Responder box;
  const std::string reply = R"({"software":"20220331.1","mqtt":{"dvsno":"SN123"}})";
  ASSERT_TRUE(box.Start("127.0.0.32", kSerial, {reply}));

  const QByteArray request = R"({"cmd":"get_system_info"})";
  const protocol::LinkAnswer answer = t.link.Exchange(request, 0ms);
  ASSERT_EQ(answer.outcome, protocol::Outcome::Ok) << answer.message.toStdString() << t.broker.Log();
  EXPECT_EQ(answer.bytes.toStdString(), reply);
  EXPECT_EQ(box.LastRequest(), request.toStdString());  // bare JSON on the topic SN123

  // Never more than the capacity: a reply that does not fit is refused.
  t.link.SetReplyCapacity(5);
  EXPECT_EQ(t.link.Exchange(request, 0ms).outcome, protocol::Outcome::ReplyTooLong);
  EXPECT_TRUE(t.boxes.messages().empty());
}

// The box answers twice: the first message is the reply.
TEST(MqttLink, TheFirstReplyIsTheAnswer) {
  LinkOnBroker t("127.0.0.33");
  ASSERT_TRUE(t.started) << t.broker.Log();
  Responder box;
  ASSERT_TRUE(box.Start("127.0.0.33", kSerial, {R"({"n":1})", R"({"n":2})"}));
  EXPECT_EQ(t.link.Exchange("{}", 0ms).bytes.toStdString(), R"({"n":1})");
}

TEST(MqttLink, SilentBoxIsNoReplyAfterTheWaitAndCancelEndsItAtOnce) {
  LinkOnBroker t("127.0.0.34");
  ASSERT_TRUE(t.started) << t.broker.Log();
  Responder box;
  ASSERT_TRUE(box.Start("127.0.0.34", kSerial, {}));
  QElapsedTimer clock;
  clock.start();
  const double cpu = CpuSeconds();
  const protocol::LinkAnswer answer = t.link.Exchange("{}", 0ms);
  const qint64 waited = clock.elapsed();
  EXPECT_EQ(answer.outcome, protocol::Outcome::NoReply);
  EXPECT_EQ(answer.message, QStringLiteral("The print server did not answer within 5 s."));
  // poll() counts whole milliseconds: the wait may end a millisecond or so
  // before the bound by this clock.
  EXPECT_GE(waited, 4990);
  EXPECT_LT(waited, 6000);
  EXPECT_LT(CpuSeconds() - cpu, 1.0) << "the wait must leave the CPU idle";
  EXPECT_EQ(box.Requests(), 1);

  // Again, cancelled from another thread once the box has the request.
  protocol::LinkAnswer cancelled;
  std::thread asking([&] { cancelled = t.link.Exchange("{}", 0ms); });
  ASSERT_TRUE(WaitUntil([&] { return box.Requests() == 2; }, 5000ms));
  clock.restart();
  t.link.Cancel();
  asking.join();
  EXPECT_LT(clock.elapsed(), 200);
  EXPECT_EQ(cancelled.outcome, protocol::Outcome::Cancelled);
  EXPECT_EQ(cancelled.message, QStringLiteral("Cancelled; the request had gone to the print server"));
  EXPECT_TRUE(t.boxes.messages().empty());
}

// With one client id for every connection, the broker would drop the first
// link's connection when the second connects.
TEST(MqttLink, TwoOverlappingExchangesFromTwoLinksKeepTheirConnections) {
  LinkOnBroker t("127.0.0.48");
  ASSERT_TRUE(t.started) << t.broker.Log();
  Responder other;
  ASSERT_TRUE(other.Start("127.0.0.48", "SN456", {R"({"box":"SN456"})"}));
  // SN123 has no box answering: the first exchange waits for its reply
  // while the second runs from start to end.
  protocol::LinkAnswer first;
  std::thread asking([&] { first = t.link.Exchange(R"({"cmd":"get_system_info"})", 0ms); });
  ASSERT_TRUE(t.broker.WaitForSubscription(std::string(kSerial) + "@return")) << t.broker.Log();
  links::MqttLink second(QStringLiteral("SN456"), QStringLiteral("127.0.0.48"));
  const protocol::LinkAnswer answer = second.Exchange("{}", 0ms);
  EXPECT_EQ(answer.outcome, protocol::Outcome::Ok) << answer.message.toStdString();
  EXPECT_EQ(answer.bytes.toStdString(), R"({"box":"SN456"})");
  // Now the first box answers, on the connection the first link still has.
  links::MqttClient publisher("127.0.0.48", 61613);
  ASSERT_EQ(publisher.Connect({"late-reply", kToolUser, kToolPassword}, 3000), links::MqttClient::Status::Done);
  ASSERT_EQ(publisher.Publish(QByteArray(kSerial) + "@return", R"({"box":"SN123"})"), links::MqttClient::Status::Done);
  asking.join();
  EXPECT_EQ(first.outcome, protocol::Outcome::Ok) << first.message.toStdString() << t.broker.Log();
  EXPECT_EQ(first.bytes.toStdString(), R"({"box":"SN123"})");
  publisher.Disconnect();
}

class MqttLinkRefused : public ::testing::TestWithParam<int> {};

// The broker answers CONNACK with a refusal and hangs up: the open fails at
// once, without waiting for a subscription that cannot come.
TEST_P(MqttLinkRefused, OpenFailsAtOnceAndClosesTheClient) {
  // 0: the broker does not know the user; 1: the password is wrong.
  const std::string address = GetParam() == 0 ? "127.0.0.35" : "127.0.0.36";
  const MosquittoBroker::Users users = GetParam() == 0 ? MosquittoBroker::Users{{"someone", kToolPassword}}
                                                       : MosquittoBroker::Users{{kToolUser, "other"}};
  LinkOnBroker t(address, users);
  ASSERT_TRUE(t.started) << t.broker.Log();
  QElapsedTimer clock;
  clock.start();
  const protocol::LinkAnswer answer = t.link.Exchange("{}", 0ms);
  EXPECT_LT(clock.elapsed(), 2000);
  EXPECT_EQ(answer.outcome, protocol::Outcome::NotConnected);
  EXPECT_EQ(answer.message.toStdString(),
            "The Internet service " + address + " did not accept the connection; please try again later");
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
  ASSERT_TRUE(
      box.Start(testsupport::BinPath("boxsim"), {"--exit-with-parent", "--address", "127.0.0.41", "--announce-to",
                                                 "off", "--serial", kSerial, "--broker", "127.0.0.40"}));
  ASSERT_TRUE(WaitUntil([&] { return box.Log().find("boxsim ready") != std::string::npos; }, 5000ms)) << box.Log();
  ASSERT_TRUE(t.broker.WaitForSubscription(kSerial)) << box.Log() << t.broker.Log();
  const QString ret = protocol::get_system_info(t.session).Text();
  const QJsonObject doc = QJsonDocument::fromJson(ret.toUtf8()).object();
  EXPECT_EQ(doc.value("mqtt").toObject().value("dvsno").toString(), kSerial) << ret.toStdString() << box.Log();
}
