// The boxes heard under a flood of announcements from loopback senders
// (127.1.x.y, sent by a thread of the benchmark).
//
// BM_DiscoveryFlood: the listener and the directory alone, as fast as the
// offered rate. Reports the datagrams handled per second, the worst delay of
// a 10 ms timer and of an event posted from another thread: how long the
// window would stop answering.
//
// BM_ConnectionDialogFlood: 2,000 valid announcements a second from 65,536
// senders with the connection dialog open (it opens by itself at start-up).
// Reports the window thread's share of a core, how much the process's
// resident memory grew, and the worst delay of a posted event.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <fstream>

#include "HandFrame.h"
#include "LoopbackFlood.h"
#include "PostedEventLatency.h"
#include "discovery/BoxDirectory.h"
#include "discovery/DiscoveryListener.h"
#include "discovery/ui/ConnectDialog.h"

namespace {

QByteArray Announcement(int i) {
  const QByteArray payload = QByteArrayLiteral(R"({"name":"box )") + QByteArray::number(i) +
                             QByteArrayLiteral(R"(","count":1,"printer":[{"ieee1284":"MFG:Acme;MDL:Jet )") +
                             QByteArray::number(i % 97) + QByteArrayLiteral(R"(;","port":"9100"}]})");
  return testframe::HandFrame(payload, -1, testframe::Magic::Announcement);
}

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double ResidentMegabytes() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BM_DiscoveryFlood(benchmark::State &state) {
  const int senders = int(state.range(0));
  const int rate = int(state.range(1));  // datagrams per second offered
  discovery::BoxDirectory boxes;
  discovery::DiscoveryListener listener(boxes, 0);
  listener.Activate();

  constexpr int kSeconds = 2;
  double handledPerSecond = 0, worstLateMs = 0, sentPerSecond = 0, postedWorstMs = 0;
  for (auto _ : state) {
    testsupport::LoopbackFlood flood(listener.Port(), senders, rate, Announcement);
    testsupport::PostedEventLatency posted;
    const quint64 before = listener.Received();
    if (!flood.Start()) {
      state.SkipWithError("cannot make the sending socket");
      return;
    }
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 worst = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
      const qint64 now = clock.nsecsElapsed();
      if (last) worst = std::max(worst, now - last - 10'000'000);
      last = now;
    });
    tick.start(10);
    QEventLoop loop;
    QTimer::singleShot(kSeconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    flood.Stop();
    posted.Stop();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    handledPerSecond = double(listener.Received() - before) / seconds;
    sentPerSecond = double(flood.Sent()) / seconds;
    worstLateMs = double(worst) / 1e6;
    postedWorstMs = double(posted.Worst().count()) / 1e3;
  }
  state.counters["handled_per_s"] = handledPerSecond;
  state.counters["sent_per_s"] = sentPerSecond;
  state.counters["ui_worst_late_ms"] = worstLateMs;
  state.counters["posted_worst_ms"] = postedWorstMs;
  state.counters["boxes_listed"] = boxes.Size();
  state.counters["handled_share"] = sentPerSecond > 0 ? handledPerSecond / sentPerSecond : 0;
}
// 1,000 senders: all fit in the directory. 5,000 and 65,536: every new one
// takes the place of another. Offered 60,000 and 200,000 datagrams a second
// (at the higher rate the listener need not keep up: the event loop must
// stay on time). Goal: at least 50,000 a second handled whatever the number
// of senders, the 10 ms timer never more than 50 ms late.
BENCHMARK(BM_DiscoveryFlood)
    ->Args({1000, 60000})
    ->Args({5000, 60000})
    ->Args({65536, 60000})
    ->Args({1000, 200000})
    ->Args({5000, 200000})
    ->Args({65536, 200000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ConnectionDialogFlood(benchmark::State &state) {
  const int seconds = int(state.range(0));
  constexpr int kSenders = 65536;
  constexpr int kRate = 2000;
  discovery::BoxDirectory boxes;
  discovery::DiscoveryListener listener(boxes, 0);
  listener.Activate();
  discovery::ConnectDialog dialog(
      nullptr, [] { return false; }, &boxes);
  dialog.methods->setCurrentIndex(1);
  dialog.show();
  QCoreApplication::processEvents();

  double cpuShare = 0, rssGrowth = 0, postedWorstMs = 0, handledPerSecond = 0;
  for (auto _ : state) {
    testsupport::LoopbackFlood flood(listener.Port(), kSenders, kRate, Announcement);
    const double rssBefore = ResidentMegabytes();
    double rssMost = rssBefore;
    testsupport::PostedEventLatency posted;
    const quint64 received = listener.Received();
    const double cpuBefore = ThreadCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    if (!flood.StartFor(std::chrono::seconds(seconds))) {
      state.SkipWithError("cannot make the sending socket");
      return;
    }
    QEventLoop loop;
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, [&] {
      rssMost = std::max(rssMost, ResidentMegabytes());
      if (flood.Done()) loop.quit();
    });
    sample.start(100);
    loop.exec();
    const double wall = double(clock.nsecsElapsed()) / 1e9;
    cpuShare = (ThreadCpuSeconds() - cpuBefore) / wall;
    flood.Stop();
    posted.Stop();
    rssGrowth = rssMost - rssBefore;
    postedWorstMs = double(posted.Worst().count()) / 1e3;
    handledPerSecond = double(listener.Received() - received) / wall;
  }
  state.counters["tool_cpu_share"] = cpuShare;
  state.counters["rss_growth_mb"] = rssGrowth;
  state.counters["posted_worst_ms"] = postedWorstMs;
  state.counters["handled_per_s"] = handledPerSecond;
  state.counters["offered"] = dialog.addressBox->count();
}
// Goal: at most a quarter of a core, at most 30 MB more memory, every
// posted event handled within 100 ms. The argument is the flood's seconds.
BENCHMARK(BM_ConnectionDialogFlood)->Arg(60)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char **argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
