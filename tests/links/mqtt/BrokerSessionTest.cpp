// The broker session against a real mosquitto on loopback addresses of its
// own (127.0.30.1-16), with boxes played by libmosquitto and by boxsim.
#include <gtest/gtest.h>
#include <mosquitto.h>

#include <QElapsedTimer>
#include <future>
#include <map>
#include <thread>

#include "Boxsim.h"
#include "BrokerSession.h"
#include "ChildProcess.h"
#include "MosquittoBroker.h"
#include "QStringPrint.h"

using namespace mqtttest;
using links::BrokerSession;
using protocol::Outcome;

namespace {

// Every broker in these tests listens on port 61613 of its own address with the tool's
// credentials, so sessions differ only by the address passed here.
links::BrokerSettings On(const std::string &address) {
  return {QString::fromStdString(address), 61613, kToolUser, kToolPassword};
}

// Only the reply wait is changed from the defaults; the tests read it in milliseconds, so
// Quick(800) means a silent box costs its exchange 800 ms.
links::BrokerSessionTimes Quick(int replyWait) {
  links::BrokerSessionTimes t;
  t.replyWait = replyWait;
  return t;
}

// Publishes one message as some other client would, and returns once the
// broker has taken it (QoS 1): it is then ahead of anything published later.
bool PublishAsStranger(const std::string &host, const std::string &topic, const std::string &payload) {
  // A null client id with a clean session lets libmosquitto pick a random id, so this publisher
  // never takes over a client already on the broker.
  mosquitto *m = mosquitto_new(nullptr, true, nullptr);
  mosquitto_username_pw_set(m, kToolUser, kToolPassword);
  bool ok = mosquitto_connect(m, host.c_str(), 61613, 30) == MOSQ_ERR_SUCCESS;
  int mid = 0;
  bool acked = false;
  // The callback is a captureless lambda turned into a C function pointer, so the acked flag
  // reaches it only through the user data pointer set here.
  mosquitto_user_data_set(m, &acked);
  mosquitto_publish_callback_set(m, [](mosquitto *, void *obj, int) { *static_cast<bool *>(obj) = true; });
  // QoS 1 without retain: the publish callback fires on the broker's PUBACK, which is what makes
  // "taken" true.
  ok = ok &&
       mosquitto_publish(m, &mid, topic.c_str(), int(payload.size()), payload.data(), 1, false) == MOSQ_ERR_SUCCESS;
  // mosquitto_loop drives the connect handshake, the publish and its acknowledgement in 100 ms
  // steps; after 5 s without a PUBACK the function gives up and returns false.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (ok && !acked && std::chrono::steady_clock::now() < deadline) mosquitto_loop(m, 100, 1);
  // Disconnect and destroy run even on failure, so no stray client lingers on the broker.
  mosquitto_disconnect(m);
  mosquitto_destroy(m);
  return ok && acked;
}

}  // namespace

TEST(BrokerSession, MatchesRepliesByTopicAndCostsASilentBoxOnlyItsOwnWait) {
  MosquittoBroker broker;
  ASSERT_TRUE(broker.Start("127.0.30.1")) << broker.Log();
  Responder a, b, twice, silent;
  ASSERT_TRUE(a.Start("127.0.30.1", "BOXA", {R"({"box":"a"})"}));
  ASSERT_TRUE(b.Start("127.0.30.1", "BOXB", {R"({"box":"b"})"}));
  ASSERT_TRUE(twice.Start("127.0.30.1", "BOXT", {R"({"box":"t1"})", R"({"box":"t2"})"}));
  ASSERT_TRUE(silent.Start("127.0.30.1", "BOXS", {}));
  // NOBODY has no responder; 64 in flight lets all four exchanges below go out at once.
  BrokerSession session(On("127.0.30.1"), {"BOXA", "BOXB", "BOXT", "BOXS", "NOBODY"}, 64, Quick(800));

  // All at once, each on its own thread as the fleet's workers call it.
  QElapsedTimer clock;
  clock.start();
  std::map<std::string, std::future<protocol::LinkAnswer>> asked;
  std::map<std::string, qint64> tookMs;
  std::mutex tookMutex;
  // serial is captured by value because the loop variable changes, and tookMs is written under a
  // mutex because all four threads insert into the same map.
  for (const char *serial : {"BOXA", "BOXB", "BOXT", "BOXS"}) {
    asked[serial] = std::async(std::launch::async, [&, serial] {
      auto answer = session.Exchange(serial, R"({"cmd":"get_system_info"})");
      const std::lock_guard<std::mutex> hold(tookMutex);
      tookMs[serial] = clock.elapsed();
      return answer;
    });
  }
  const struct {
    const char *serial;
    Outcome outcome;
    const char *reply;
  } expected[] = {{"BOXA", Outcome::Ok, R"({"box":"a"})"},
                  {"BOXB", Outcome::Ok, R"({"box":"b"})"},
                  {"BOXT", Outcome::Ok, R"({"box":"t1"})"},
                  {"BOXS", Outcome::NoReply, ""}};
  // get() blocks in a fixed order, but each time was stamped on its own thread, so the order here
  // does not skew the timings.
  for (const auto &e : expected) {
    const protocol::LinkAnswer answer = asked[e.serial].get();
    EXPECT_EQ(answer.outcome, e.outcome) << e.serial << ": " << answer.message;
    EXPECT_EQ(answer.bytes.toStdString(), e.reply) << e.serial;
  }
  // BOXA finishing under 800 ms shows exchanges are matched by topic and run side by side rather
  // than behind BOXS; BOXS in turn waits its full bound.
  EXPECT_LT(tookMs["BOXA"], 800) << "an answering box does not wait for the silent one";
  EXPECT_GE(tookMs["BOXS"], 800);
  EXPECT_EQ(a.LastRequest(), R"({"cmd":"get_system_info"})") << "the box sees the bare request on its serial";

  // The second answer of BOXT, and a reply on the topic of a box nobody
  // asked, reach the session before BOXA's next reply (the broker keeps the
  // order): neither answers anything, so NOBODY's own exchange finds none.
  ASSERT_TRUE(PublishAsStranger("127.0.30.1", "NOBODY@return", R"({"stale":1})"));
  // BOXA's reply arrives only after the stale messages, so by the time this exchange returns the
  // session has already seen them and dropped them.
  EXPECT_EQ(session.Exchange("BOXA", R"({"cmd":"get_network_info"})").outcome, Outcome::Ok);
  // NOBODY waits its full 800 ms and gets NoReply: the earlier message on its return topic was not
  // kept for a later exchange.
  const protocol::LinkAnswer nobody = session.Exchange("NOBODY", R"({"cmd":"get_system_info"})");
  EXPECT_EQ(nobody.outcome, Outcome::NoReply) << nobody.bytes.toStdString();
  // A serial the session was not made for is not asked at all.
  EXPECT_EQ(session.Exchange("ELSEWHERE", "{}").outcome, Outcome::NotConnected);

  // After Close, the broker sees each return topic unsubscribed, and a count of one connection
  // shows every exchange shared it.
  session.Close();
  EXPECT_TRUE(broker.WaitForUnsubscription("BOXA@return")) << broker.Log();
  EXPECT_TRUE(broker.WaitForUnsubscription("NOBODY@return")) << broker.Log();
  EXPECT_EQ(session.Connections(), 1);
}

TEST(BrokerSession, KeepsToItsInFlightBoundAndCancelsWithinMoments) {
  MosquittoBroker broker;
  ASSERT_TRUE(broker.Start("127.0.30.2")) << broker.Log();
  Responder silent, answering;
  ASSERT_TRUE(silent.Start("127.0.30.2", "DEAF", {}));
  ASSERT_TRUE(answering.Start("127.0.30.2", "LIVE", {R"({"ok":1})"}));

  {
    // One in flight: the answering box waits for the silent one's bound.
    BrokerSession session(On("127.0.30.2"), {"DEAF", "LIVE"}, 1, Quick(600));
    auto deaf = std::async(std::launch::async, [&] { return session.Exchange("DEAF", "{}"); });
    // Waiting until the request reaches the box makes sure DEAF holds the only slot before LIVE is
    // asked.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return silent.Requests() == 1; }, std::chrono::seconds(10)));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(session.Exchange("LIVE", "{}").outcome, Outcome::Ok);
    // The check is 300 rather than 600 because DEAF's wait began before this clock started.
    EXPECT_GE(clock.elapsed(), 300) << "LIVE went out before DEAF's reply wait ended";
    EXPECT_EQ(deaf.get().outcome, Outcome::NoReply);
  }

  // Cancel ends both the exchange waiting for its reply and the one
  // waiting for a slot.
  BrokerSession session(On("127.0.30.2"), {"DEAF", "LIVE"}, 1, Quick(30000));
  // One cancellation is shared by both exchanges, so a single Cancel must end the one in flight
  // and the one queued.
  platform::Cancellation cancel;
  auto sent = std::async(std::launch::async, [&] { return session.Exchange("DEAF", "{}", cancel); });
  // Two, because the same silent responder already counted DEAF's request from the block above.
  ASSERT_TRUE(testsupport::WaitUntil([&] { return silent.Requests() == 2; }, std::chrono::seconds(10)));
  // With one in-flight slot held by DEAF, this exchange can only queue for the slot.
  auto queued = std::async(std::launch::async, [&] { return session.Exchange("LIVE", "{}", cancel); });
  QElapsedTimer clock;
  clock.start();
  cancel.Cancel();
  const protocol::LinkAnswer first = sent.get();
  const protocol::LinkAnswer second = queued.get();
  // Both end within 200 ms even though the reply wait is 30 s.
  EXPECT_LT(clock.elapsed(), 200);
  EXPECT_EQ(first.outcome, Outcome::Cancelled);
  EXPECT_EQ(first.message, protocol::CancelledText(true));
  EXPECT_EQ(second.outcome, Outcome::Cancelled);
  // The count of one is the LIVE request from the first block; the queued one never reached the
  // box.
  EXPECT_EQ(answering.Requests(), 1) << "the queued request never went out";
}

TEST(BrokerSession, ConnectsAgainAfterTheBrokerRestartsAndSubscribesAgain) {
  MosquittoBroker broker;
  ASSERT_TRUE(broker.Start("127.0.30.3")) << broker.Log();
  Responder box;
  ASSERT_TRUE(box.Start("127.0.30.3", "BOXR", {R"({"r":1})"}));
  BrokerSession session(On("127.0.30.3"), {"BOXR"}, 64, Quick(2000));
  ASSERT_EQ(session.Exchange("BOXR", "{}").outcome, Outcome::Ok);

  // Stop then Restart brings the broker back on the same address, dropping the session's
  // connection.
  broker.Stop();
  ASSERT_TRUE(broker.Restart()) << broker.Log();
  // Waiting for the responder's subscription makes sure the box can hear the request once the
  // session is back.
  ASSERT_TRUE(broker.WaitForSubscription("BOXR")) << "the box is back";
  // Asked whether or not the session is back yet: the request waits for
  // the new connection within its own bound.
  const protocol::LinkAnswer answer = session.Exchange("BOXR", "{}");
  EXPECT_EQ(answer.outcome, Outcome::Ok) << answer.message.toStdString() << "\n" << broker.Log();
  // Two connections: the first, and one reconnect.
  EXPECT_EQ(session.Connections(), 2);
}

TEST(BrokerSession, ABrokerThatRefusesOrCannotBeReachedFailsEveryBoxAtOnce) {
  MosquittoBroker broker;
  ASSERT_TRUE(broker.Start("127.0.30.4")) << broker.Log();
  const struct {
    links::BrokerSettings settings;
    const char *says;
  } cases[] = {
      {{"127.0.30.4", 61613, kToolUser, "wrong"}, "did not accept"},
      {{"127.0.30.5", 61613, kToolUser, kToolPassword}, "cannot be reached"},
  };
  for (const auto &c : cases) {
    BrokerSession session(c.settings, {"B1", "B2"}, 64, Quick(5000));
    QElapsedTimer clock;
    clock.start();
    for (const char *serial : {"B1", "B2"}) {
      const protocol::LinkAnswer answer = session.Exchange(serial, "{}");
      EXPECT_EQ(answer.outcome, Outcome::NotConnected) << c.says;
      EXPECT_TRUE(answer.message.contains(QString::fromUtf8(c.says))) << answer.message.toStdString();
    }
    // Both boxes together fail in less than one 5 s bound, so the second box does not pay for the
    // broker again.
    EXPECT_LT(clock.elapsed(), 5000) << c.says;
  }
}

TEST(BrokerSession, BoxsimStandsForManyBoxesOnOneBrokerEachWithItsOwnManners) {
  MosquittoBroker broker;
  ASSERT_TRUE(broker.Start("127.0.30.6")) << broker.Log();
  testsupport::Boxsim boxes(
      "127.0.30.10", {"--boxes", "4", "--serial", "MB", "--broker", "127.0.30.6:61613", "--misbehave-boxes", "2=silent",
                      "--misbehave-boxes", "3=refuse", "--misbehave-boxes", "4=late:300"});
  ASSERT_TRUE(boxes.ready()) << boxes.Output() << broker.Log();
  BrokerSession session(On("127.0.30.6"), {"MB-1", "MB-2", "MB-3", "MB-4"}, 64, Quick(1500));
  const struct {
    const char *serial;
    Outcome outcome;
    const char *replyHas;
  } cases[] = {{"MB-1", Outcome::Ok, R"("dvsno":"MB-1")"},
               {"MB-2", Outcome::NoReply, ""},
               {"MB-3", Outcome::Ok, R"("ret":-1)"},
               {"MB-4", Outcome::Ok, R"("dvsno":"MB-4")"}};
  std::vector<std::future<protocol::LinkAnswer>> asked;
  for (const auto &c : cases)
    asked.push_back(std::async(std::launch::async, [&session, serial = c.serial] {
      return session.Exchange(serial, R"({"cmd":"get_system_info"})");
    }));
  // Futures are pushed in case order, so index i pairs each answer with its case.
  for (std::size_t i = 0; i < asked.size(); ++i) {
    const protocol::LinkAnswer answer = asked[i].get();
    EXPECT_EQ(answer.outcome, cases[i].outcome) << cases[i].serial << ": " << answer.message.toStdString();
    EXPECT_TRUE(answer.bytes.contains(cases[i].replyHas)) << cases[i].serial << ": " << answer.bytes.toStdString();
  }
}

TEST(BrokerSession, ReachesBoxesOnAnotherBrokerThroughABridge) {
  // The boxes' broker, and the tool's, which bridges every topic both ways:
  // how an installation grows past one broker machine.
  MosquittoBroker boxesBroker, toolBroker;
  ASSERT_TRUE(boxesBroker.Start("127.0.30.7")) << boxesBroker.Log();
  // The tool broker bridges to the boxes' broker with the tool's credentials, carrying every topic
  // in both directions at QoS 0.
  ASSERT_TRUE(toolBroker.Start("127.0.30.8", {{kToolUser, kToolPassword}},
                               std::string("connection to-boxes\n"
                                           "address 127.0.30.7:61613\n"
                                           "remote_username ") +
                                   kToolUser + "\nremote_password " + kToolPassword +
                                   "\n"
                                   "topic # both 0\n"
                                   "cleansession true\n"))
      << toolBroker.Log();
  // The bridge's "#" subscription on the boxes' broker is the sign that it is connected.
  ASSERT_TRUE(boxesBroker.WaitForSubscription("#")) << "the bridge is up\n" << boxesBroker.Log() << toolBroker.Log();
  testsupport::Boxsim boxes(
      "127.0.30.14", {"--boxes", "3", "--serial", "BR", "--broker", "127.0.30.7", "--misbehave-boxes", "2=silent"});
  ASSERT_TRUE(boxes.ready()) << boxes.Output();

  // The session only ever talks to the tool broker; the boxes are reached through the bridge.
  BrokerSession session(On("127.0.30.8"), {"BR-1", "BR-2", "BR-3"}, 64, Quick(1500));
  const struct {
    const char *serial;
    Outcome outcome;
  } cases[] = {{"BR-1", Outcome::Ok}, {"BR-2", Outcome::NoReply}, {"BR-3", Outcome::Ok}};
  for (const auto &c : cases) {
    const protocol::LinkAnswer answer = session.Exchange(c.serial, R"({"cmd":"get_system_info"})");
    EXPECT_EQ(answer.outcome, c.outcome) << c.serial << ": " << answer.message.toStdString();
    if (c.outcome == Outcome::Ok) {
      // A real reply from a box names its own serial, so finding it shows the reply came from the
      // right box.
      EXPECT_TRUE(answer.bytes.contains(c.serial)) << answer.bytes.toStdString();
    }
  }
  // Each box was asked once: the bridge carries the request over and the
  // reply back without echoing either.
  EXPECT_EQ(boxes.Requests().size(), 3u);
}
