// One get_system_info exchange over the Internet link through a private
// mosquitto on loopback, against the same request and reply made with
// libmosquitto directly (its own connection, subscription and publish, as the
// link does per exchange). Goal: the link, its close included (it waits for
// the broker's UNSUBACK), within 1.2x of libmosquitto.
#include <benchmark/benchmark.h>
#include <mosquitto.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "MosquittoBroker.h"
#include "MqttLink.h"
#include "protocol/BoxSession.h"
#include "protocol/Commands.h"

namespace {

// The broker, the link and the Responder in main all use this loopback address.
constexpr char kAddress[] = "127.0.0.39";
// Serial of the simulated box: the topic requests are published on, and the prefix of the reply
// topic.
constexpr char kSerial[] = "BENCH0001";
// The canned reply the Responder sends; both benchmarks compare the text they receive with it.
const std::string kReply =
    R"({"name":"box","software":"20220331.1","mqtt":{"dvsno":"BENCH0001","port":"61613"},"runtime":"1 day"})";

// Mean milliseconds per exchange, keyed by benchmark name; Record fills it and main prints it
// after the runs, in name order.
std::map<std::string, double> g_meanMs;

void Record(benchmark::State &state, const std::string &name, double totalMs) {
  // Skips a run with no iterations; a later run under the same name replaces the earlier value.
  if (state.iterations() > 0) g_meanMs[name] = totalMs / double(state.iterations());
}

void BM_Link(benchmark::State &state) {
  const std::string name = "link";
  // The session is built outside the loop, so its construction is not in total.
  protocol::BoxSession session(std::make_shared<links::MqttLink>(QString(kSerial), kAddress));
  QElapsedTimer clock;
  double total = 0;
  for (auto _ : state) {
    // Restarted each iteration; only the get_system_info call adds to total.
    clock.start();
    const protocol::Reply reply = protocol::get_system_info(session);
    total += double(clock.nsecsElapsed()) / 1e6;
    if (!reply.Ok() || reply.text.toStdString() != kReply) state.SkipWithError("the exchange failed");
  }
  Record(state, name, total);
}

// Flags set by the callbacks through the userdata pointer given to mosquitto_new; each wait step
// checks one of them.
struct Direct {
  bool connected = false, subscribed = false, unsubscribed = false;
  std::string reply;
};

// The same sequence with libmosquitto: connect, subscribe to the reply
// topic, publish the request, take the reply, unsubscribe, disconnect.
bool DirectExchange(std::string &reply) {
  Direct d;
  mosquitto *m = mosquitto_new("ruze3-bench", true, &d);
  mosquitto_username_pw_set(m, mqtttest::kToolUser, mqtttest::kToolPassword);
  mosquitto_connect_callback_set(m,
                                 [](mosquitto *, void *o, int rc) { static_cast<Direct *>(o)->connected = rc == 0; });
  mosquitto_subscribe_callback_set(
      m, [](mosquitto *, void *o, int, int, const int *) { static_cast<Direct *>(o)->subscribed = true; });
  mosquitto_unsubscribe_callback_set(m,
                                     [](mosquitto *, void *o, int) { static_cast<Direct *>(o)->unsubscribed = true; });
  mosquitto_message_callback_set(m, [](mosquitto *, void *o, const mosquitto_message *msg) {
    auto *d = static_cast<Direct *>(o);
    // Keeps only the first message, so any later one cannot change the compared text.
    if (d->reply.empty()) d->reply.assign(static_cast<const char *>(msg->payload), size_t(msg->payloadlen));
  });
  // Runs the client loop in 100 ms slices until done holds or 5 s pass, then checks done once
  // more, so a success in the last slice still counts.
  const auto until = [m](const std::function<bool()> &done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < deadline) mosquitto_loop(m, 100, 1);
    return done();
  };
  const std::string replyTopic = std::string(kSerial) + "@return";
  const std::string request = R"({"cmd":"get_system_info"})";
  // Each step runs only if the one before succeeded, and each waits for the broker's
  // acknowledgement; subscribing before publishing means the reply cannot arrive before anyone
  // listens.
  bool ok = mosquitto_connect(m, kAddress, 61613, 40) == MOSQ_ERR_SUCCESS && until([&] { return d.connected; }) &&
            mosquitto_subscribe(m, nullptr, replyTopic.c_str(), 0) == MOSQ_ERR_SUCCESS &&
            until([&] { return d.subscribed; }) &&
            mosquitto_publish(m, nullptr, kSerial, int(request.size()), request.data(), 0, false) == MOSQ_ERR_SUCCESS &&
            until([&] { return !d.reply.empty(); }) &&
            mosquitto_unsubscribe(m, nullptr, replyTopic.c_str()) == MOSQ_ERR_SUCCESS &&
            until([&] { return d.unsubscribed; });
  // One short loop pass after the disconnect gives the library a chance to handle it before the
  // client is destroyed.
  mosquitto_disconnect(m);
  mosquitto_loop(m, 10, 1);
  mosquitto_destroy(m);
  // Copied out even on failure; BM_Libmosquitto checks both ok and the text.
  reply = d.reply;
  return ok;
}

void BM_Libmosquitto(benchmark::State &state) {
  QElapsedTimer clock;
  double total = 0;
  for (auto _ : state) {
    clock.start();
    std::string reply;
    const bool ok = DirectExchange(reply);
    total += double(clock.nsecsElapsed()) / 1e6;
    if (!ok || reply != kReply) state.SkipWithError("the direct exchange failed");
  }
  Record(state, "libmosquitto", total);
}

BENCHMARK(BM_Link)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);
BENCHMARK(BM_Libmosquitto)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);

}  // namespace

int main(int argc, char **argv) {
  // MqttLink is a Qt object, so a core application exists before any benchmark runs.
  QCoreApplication app(argc, argv);
  // Must come before the first mosquitto_new, both here and in the Responder.
  mosquitto_lib_init();
  mqtttest::MosquittoBroker broker;
  if (!broker.Start(kAddress)) {
    std::fprintf(stderr, "cannot start mosquitto:\n%s\n", broker.Log().c_str());
    return 1;
  }
  int rc = 0;
  {
    // Scoped so the Responder is destroyed before mosquitto_lib_cleanup runs.
    mqtttest::Responder box;
    if (!box.Start(kAddress, kSerial, {kReply})) {
      std::fprintf(stderr, "the box side cannot subscribe\n");
      return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Stays 0 if the libmosquitto benchmark did not run, e.g. when filtered out, and then no
    // ratios are printed.
    const double direct = g_meanMs.count("libmosquitto") ? g_meanMs["libmosquitto"] : 0;
    std::printf("\nmean time of one exchange:\n");
    for (const auto &[name, ms] : g_meanMs) {
      std::printf("  %-16s %9.3f ms", name.c_str(), ms);
      if (direct > 0 && name != "libmosquitto") {
        // E.g. 6.0 ms for the link against 5.0 ms for libmosquitto prints 1.20 x.
        std::printf("   %.2f x libmosquitto (goal: at most 1.2 x)", ms / direct);
      }
      std::printf("\n");
    }
  }
  mosquitto_lib_cleanup();
  return rc;
}
