// The announcement listener under a flood: a thread sends announcements as
// fast as it can from N loopback source addresses (127.1.x.y) while the UI
// thread's event loop runs the listener and a 10 ms timer. Reports the
// datagrams handled per second and the timer's worst lateness, the measure
// of how long the window would stop answering.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QTreeWidget>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "HandFrame.h"
#include "discovery/DiscoveryListener.h"

namespace {

QByteArray Announcement(int i) {
  const QByteArray payload = QByteArrayLiteral(R"({"name":"box )") + QByteArray::number(i) + QByteArrayLiteral(R"(","port":1})");
  return testframe::HandFrame(payload, -1, testframe::Magic::Announcement);
}

void RaiseDescriptorLimit() {
  rlimit r{};
  getrlimit(RLIMIT_NOFILE, &r);
  r.rlim_cur = r.rlim_max;
  setrlimit(RLIMIT_NOFILE, &r);
}

void BM_DiscoveryFlood(benchmark::State& state) {
  const int sources = int(state.range(0));
  const int rate = int(state.range(1));  // datagrams per second offered
  RaiseDescriptorLimit();
  std::vector<int> fds;
  std::vector<QByteArray> frames;
  for (int i = 0; i < sources; ++i) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(0x7F010000u + uint32_t(i / 250) * 256u + uint32_t(i % 250) + 1u);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      state.SkipWithError("cannot bind a loopback source address");
      return;
    }
    fds.push_back(fd);
    frames.push_back(Announcement(i));
  }

  QTreeWidget table;
  table.show();  // painted as in the tool
  discovery::DiscoveryListener listener(table, 0);
  listener.Activate();
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(listener.Port());
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

  constexpr int kSeconds = 2;
  double handledPerSecond = 0, worstLateMs = 0, sentPerSecond = 0;
  for (auto _ : state) {
    std::atomic<bool> stop{false};
    std::atomic<quint64> sent{0};
    const quint64 before = listener.Received();
    // Paced in 1 ms steps: an unpaced sender on loopback mostly measures
    // the kernel's own drops before the socket.
    std::thread flood([&] {
      const auto start = std::chrono::steady_clock::now();
      int i = 0;
      for (long step = 1; !stop.load(std::memory_order_relaxed); ++step) {
        for (int k = 0; k < rate / 1000; ++k, i = (i + 1) % sources) {
          if (::sendto(fds[size_t(i)], frames[size_t(i)].constData(), size_t(frames[size_t(i)].size()), 0,
                       reinterpret_cast<const sockaddr*>(&to), sizeof to) > 0)
            sent.fetch_add(1, std::memory_order_relaxed);
        }
        std::this_thread::sleep_until(start + std::chrono::milliseconds(step));
      }
    });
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
    stop = true;
    flood.join();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    handledPerSecond = double(listener.Received() - before) / seconds;
    sentPerSecond = double(sent.load()) / seconds;
    worstLateMs = double(worst) / 1e6;
  }
  for (int fd : fds) ::close(fd);
  state.counters["handled_per_s"] = handledPerSecond;
  state.counters["sent_per_s"] = sentPerSecond;
  state.counters["ui_worst_late_ms"] = worstLateMs;
  state.counters["boxes_listed"] = table.topLevelItemCount();
  state.counters["handled_share"] = sentPerSecond > 0 ? handledPerSecond / sentPerSecond : 0;
}
// 1,000 senders: all fit in the table. 5,000: every new one evicts another.
// Offered 60,000 and 200,000 datagrams a second (with 5,000 senders at the
// higher rate the listener cannot keep up: the event loop must stay on time). Goal: at least 50,000 a
// second handled, the 10 ms timer never more than 50 ms late.
BENCHMARK(BM_DiscoveryFlood)->Args({1000, 60000})->Args({5000, 60000})->Args({1000, 200000})->Args({5000, 200000})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
