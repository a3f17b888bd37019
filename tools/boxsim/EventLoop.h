#pragma once
// One poll() loop for every socket and timer of the box: single-threaded, so
// the state needs no locks and the order of events is the order of arrival.
#include <poll.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace boxsim {

class EventLoop {
 public:
  using Clock = std::chrono::steady_clock;
  using FdHandler = std::function<void(short revents)>;
  using TimerId = uint64_t;

  void Watch(int fd, short events, FdHandler handler);
  void SetEvents(int fd, short events);
  void Unwatch(int fd);

  TimerId After(std::chrono::milliseconds delay, std::function<void()> fn);
  void Cancel(TimerId id);

  // Runs before every poll, for libraries that must be asked what they want.
  void BeforePoll(std::function<void()> fn) { beforePoll_.push_back(std::move(fn)); }

  void Run();
  void Stop() { running_ = false; }

 private:
  struct Watcher {
    short events;
    FdHandler handler;
    uint64_t generation;
  };
  struct Timer {
    Clock::time_point due;
    std::function<void()> fn;
  };

  void RunDueTimers();
  int PollTimeoutMs() const;

  std::map<int, Watcher> watchers_;
  std::map<TimerId, Timer> timers_;
  std::vector<std::function<void()>> beforePoll_;
  uint64_t nextGeneration_ = 1;
  TimerId nextTimer_ = 1;
  bool running_ = false;
};

}  // namespace boxsim
