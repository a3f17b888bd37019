// What the tool's waits cost the computer: process CPU time spent while
// Delay lets events run for a given time. A wait that spins would use about
// one core's worth of CPU time per second waited; an idle one, next to none.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QTimer>

#include "util/EventWait.h"

namespace {

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void BM_DelayCpuTime(benchmark::State &state) {
  const auto ms = uint32_t(state.range(0));
  // A timer ticking meanwhile, as the USB poll does in the tool.
  QTimer poll;
  poll.start(1000);
  double cpu = 0;
  for (auto _ : state) {
    const double before = CpuSeconds();
    util::Delay(ms);
    cpu += CpuSeconds() - before;
  }
  state.counters["cpu_ms_per_wait"] = benchmark::Counter(cpu * 1000 / double(state.iterations()));
  state.counters["cpu_share_of_wait"] = benchmark::Counter(cpu / (double(state.iterations()) * ms / 1000.0));
}
BENCHMARK(BM_DelayCpuTime)->Arg(2000)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
