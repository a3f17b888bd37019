/*
 * Hands indices 0..count-1 to worker threads through an atomic counter until they run out or
 * Cancel is called.
 */
#include "fleet/WorkerPool.h"

#include <algorithm>

namespace fleet {

WorkerPool::~WorkerPool() {
  Cancel();
  Join();
}

void WorkerPool::Start(std::size_t count, int parallel, std::function<void(std::size_t)> job,
                       std::function<void()> threadEnded) {
  Join();
  next_ = 0;
  cancelled_ = false;
  // For example, count 3 with parallel 8 starts 3 threads and parallel 0 starts 1, while count 0
  // starts none, so threadEnded is never called.
  const std::size_t threads = std::min<std::size_t>(count, static_cast<std::size_t>(std::max(1, parallel)));
  threads_.reserve(threads);
  for (std::size_t t = 0; t < threads; ++t) {
    threads_.emplace_back([this, count, job, threadEnded] {
      while (!cancelled_) {
        // The atomic increment gives each index to exactly one thread.
        const std::size_t i = next_++;
        if (i >= count) break;
        job(i);
      }
      threadEnded();
    });
  }
}

void WorkerPool::Join() {
  for (std::thread& t : threads_)
    if (t.joinable()) t.join();
  threads_.clear();
}

}  // namespace fleet
