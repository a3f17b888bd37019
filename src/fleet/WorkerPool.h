#pragma once
// At most K jobs at a time on K threads of their own, taken in order from
// 0..count-1. Cancel stops the taking: jobs running end by their own bounds,
// jobs not started never start.
#include <atomic>
#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

namespace fleet {

class WorkerPool {
 public:
  WorkerPool() = default;
  ~WorkerPool();  // cancels and joins
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Starts min(parallel, count) threads; each runs job(i) for the next
  // untaken i and calls threadEnded() (on its own thread) as its last act.
  // Joins the threads of an earlier start first.
  void Start(std::size_t count, int parallel, std::function<void(std::size_t)> job, std::function<void()> threadEnded);
  void Cancel() { cancelled_ = true; }
  bool Cancelled() const { return cancelled_.load(); }
  std::size_t Threads() const { return threads_.size(); }
  // Waits for every thread; each ends within its running job's bounds.
  void Join();

 private:
  std::vector<std::thread> threads_;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> cancelled_{false};
};

}  // namespace fleet
