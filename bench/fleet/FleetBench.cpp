// The fleet's status of 250 simulated boxes on 127.0.21.1..250, every 25th
// deaf (it accepts and never answers), at the default parallelism. The aim:
// at most twice the slowest single box plus the time for the answering
// boxes alone, since the deaf boxes wait side by side instead of in turn.
// Then 2,000 boxes by serial through one local mosquitto (127.0.30.40; the
// boxes' own addresses from 127.0.31.1), twenty of them silent.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDateTime>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <climits>
#include <cstdio>
#include <string>
#include <thread>

#include "Boxsim.h"
#include "MosquittoBroker.h"
#include "fleet/AskBox.h"
#include "fleet/BoxTarget.h"
#include "fleet/FleetRun.h"
#include "fleet/FleetTable.h"

extern char** environ;

namespace {

constexpr int kBoxes = 250;
constexpr int kDeafEvery = 25;  // boxes 25, 50, ..., 250: ten deaf

QString AddressOf(int box) { return QStringLiteral("127.0.21.%1").arg(box); }

bool Accepts(int box) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(5000);
  ::inet_pton(AF_INET, AddressOf(box).toLatin1().constData(), &addr.sin_addr);
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

// One boxsim for the whole run, started from beside this program.
class Boxes {
 public:
  static void Ensure() { static Boxes boxes; }
  ~Boxes() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }

 private:
  Boxes() {
    char self[PATH_MAX] = {};
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path = n > 0 ? std::string(self, size_t(n)) : std::string("build/bin/x");
    path = path.substr(0, path.rfind('/')) + "/boxsim";
    std::string deaf;
    for (int b = kDeafEvery; b <= kBoxes; b += kDeafEvery) deaf += (deaf.empty() ? "" : ",") + std::to_string(b);
    std::string a[] = {path,  "--address",         "127.0.21.1",    "--boxes", std::to_string(kBoxes), "--announce-to",
                       "off", "--misbehave-boxes", deaf + "=silent"};
    char* argv[] = {a[0].data(), a[1].data(), a[2].data(), a[3].data(), a[4].data(),
                    a[5].data(), a[6].data(), a[7].data(), a[8].data(), nullptr};
    if (::posix_spawn(&pid_, path.c_str(), nullptr, nullptr, argv, environ) != 0) pid_ = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (pid_ > 0 && !Accepts(kBoxes - 1) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));  // start-up of a separate program
    }
    if (pid_ <= 0 || !Accepts(kBoxes - 1)) {
      std::fprintf(stderr, "boxsim did not start from %s\n", path.c_str());
      std::exit(1);
    }
  }
  pid_t pid_ = -1;
};

// The status of every address through the engine; the boxes that answered.
int StatusOf(const QStringList& addresses, int parallel,
             const links::BrokerSettings& broker = links::DefaultBrokerSettings()) {
  fleet::FleetRun run;
  run.SetParallel(parallel);
  run.SetBroker(broker);
  int answered = 0;
  QObject::connect(&run, &fleet::FleetRun::statusArrived,
                   [&answered](int, const QString&, const fleet::BoxStatus& s) { answered += s.ok; });
  QEventLoop loop;
  QObject::connect(&run, &fleet::FleetRun::finished, &loop, &QEventLoop::quit);
  run.StartStatus(addresses, false);
  if (run.Running()) loop.exec();
  return answered;
}

double SecondsOf(const std::function<void()>& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_FleetStatus250(benchmark::State& state) {
  Boxes::Ensure();
  const int parallel = static_cast<int>(state.range(0));
  QStringList all, answering;
  for (int b = 1; b <= kBoxes; ++b) {
    all << AddressOf(b);
    if (b % kDeafEvery != 0) answering << AddressOf(b);
  }
  // The two parts of the aim, measured on the same boxes.
  const double slowestSingle =
      SecondsOf([] { benchmark::DoNotOptimize(fleet::AskStatus(AddressOf(kDeafEvery), false)); });
  double answersAlone = 0;
  for (int i = 0; i < 3; ++i) answersAlone += SecondsOf([&] { StatusOf(answering, parallel); }) / 3;

  int answered = 0;
  double fleetSeconds = 0;
  for (auto _ : state) {
    fleetSeconds = SecondsOf([&] { answered = StatusOf(all, parallel); });
    state.SetIterationTime(fleetSeconds);
  }
  const double aim = 2 * slowestSingle + answersAlone;
  state.counters["answered"] = answered;
  state.counters["slowest_single_s"] = slowestSingle;
  state.counters["answering_alone_s"] = answersAlone;
  state.counters["fleet_s"] = fleetSeconds;
  state.counters["aim_s"] = aim;
  state.counters["fleet_over_aim"] = fleetSeconds / aim;
  if (answered != kBoxes - kBoxes / kDeafEvery) state.SkipWithError("not every answering box answered");
}
BENCHMARK(BM_FleetStatus250)
    ->Arg(fleet::kDefaultParallel)
    ->Arg(64)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The status of 2,000 boxes by serial through one local mosquitto, every
// 100th silent, at the default in-flight bound. The aim: at most 1.5 times
// the time of the answering boxes alone, plus one reply wait (5 s), since
// the silent boxes wait side by side.
constexpr int kBrokerBoxes = 2000;
constexpr int kSilentEvery = 100;
constexpr char kBrokerAddress[] = "127.0.30.40";

void BM_FleetStatusThroughBroker2000(benchmark::State& state) {
  mqtttest::MosquittoBroker broker;
  if (!broker.Start(kBrokerAddress)) {
    state.SkipWithError("mosquitto did not start");
    return;
  }
  std::string silent;
  for (int b = kSilentEvery; b <= kBrokerBoxes; b += kSilentEvery)
    silent += (silent.empty() ? "" : ",") + std::to_string(b);
  testsupport::Boxsim boxes("127.0.31.1", {"--boxes", std::to_string(kBrokerBoxes), "--serial", "BB", "--broker",
                                           kBrokerAddress, "--misbehave-boxes", silent + "=silent"});
  if (!boxes.ready()) {
    state.SkipWithError("boxsim did not start");
    return;
  }
  links::BrokerSettings settings = links::DefaultBrokerSettings();
  settings.host = QString::fromLatin1(kBrokerAddress);
  QStringList all, answering;
  for (int b = 1; b <= kBrokerBoxes; ++b) {
    const QString target = fleet::SerialTarget(QStringLiteral("BB-%1").arg(b, 4, 10, QLatin1Char('0')));
    all << target;
    if (b % kSilentEvery != 0) answering << target;
  }
  double answersAlone = 0;
  for (int i = 0; i < 3; ++i)
    answersAlone += SecondsOf([&] { StatusOf(answering, fleet::kDefaultParallel, settings); }) / 3;
  int answered = 0;
  double fleetSeconds = 0;
  for (auto _ : state) {
    fleetSeconds = SecondsOf([&] { answered = StatusOf(all, fleet::kDefaultParallel, settings); });
    state.SetIterationTime(fleetSeconds);
  }
  const double aim = 1.5 * answersAlone + 5.0;
  state.counters["answered"] = answered;
  state.counters["answering_alone_s"] = answersAlone;
  state.counters["fleet_s"] = fleetSeconds;
  state.counters["aim_s"] = aim;
  state.counters["fleet_over_aim"] = fleetSeconds / aim;
  if (answered != kBrokerBoxes - kBrokerBoxes / kSilentEvery) state.SkipWithError("not every answering box answered");
}
BENCHMARK(BM_FleetStatusThroughBroker2000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The heap a row takes once filled from a real status (two printers,
// addresses, an outcome), counted by the allocator.
void BM_RowMemory(benchmark::State& state) {
  Boxes::Ensure();
  const fleet::BoxStatus status = fleet::AskStatus(AddressOf(1), true);
  if (!status.ok) {
    state.SkipWithError("box 1 did not answer");
    return;
  }
  constexpr int kRows = 10000;
  double perRow = 0;
  for (auto _ : state) {
    const std::size_t before = mallinfo2().uordblks;
    {
      fleet::FleetTable table;
      for (int i = 0; i < kRows; ++i) {
        const QString address = QStringLiteral("10.%1.%2.%3").arg(i >> 16).arg((i >> 8) & 255).arg(i & 255);
        table.Add(address);
        fleet::BoxStatus s = status;
        // Each row its own texts, as rows from different boxes have.
        s.name = QString(status.name).append(QString::number(i));
        s.serial = QString(status.serial).append(QString::number(i));
        s.addresses = QString(status.addresses).append(QLatin1Char(' '));
        for (fleet::PrinterOnBox& p : s.printers) p.model = QString(p.model).append(QLatin1Char(' '));
        table.SetStatus(address, s, QDateTime::currentDateTimeUtc());
        table.SetApplied(address,
                         {fleet::ApplyOutcome::NotAnswered, QStringLiteral("did not answer within 5 s"), false});
      }
      perRow = double(mallinfo2().uordblks - before) / kRows;
      benchmark::DoNotOptimize(table);
    }
  }
  state.counters["bytes_per_row"] = perRow;
  state.counters["sizeof_BoxRow"] = sizeof(fleet::BoxRow);
}
BENCHMARK(BM_RowMemory)->Iterations(1);

}  // namespace
