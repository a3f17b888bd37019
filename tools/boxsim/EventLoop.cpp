/*
 * Multiplexes file descriptors and one-shot timers on one thread. Watch registers a handler per
 * descriptor and After schedules a callback. Run loops: it calls the BeforePoll hooks, then polls
 * a snapshot of the watched descriptors with a timeout bounded by the nearest timer. It then
 * dispatches the ready handlers and runs the due timers. Stop ends the loop at the end of the
 * current pass.
 */
#include "EventLoop.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace boxsim {

void EventLoop::Watch(int fd, short events, FdHandler handler) {
  // Watching a descriptor again gives it a fresh generation, so readiness polled for the old
  // handler is not delivered to the new one.
  watchers_[fd] = Watcher{events, std::move(handler), nextGeneration_++};
}

void EventLoop::SetEvents(int fd, short events) {
  if (auto it = watchers_.find(fd); it != watchers_.end()) it->second.events = events;
}

void EventLoop::Unwatch(int fd) { watchers_.erase(fd); }

EventLoop::TimerId EventLoop::After(std::chrono::milliseconds delay, std::function<void()> fn) {
  const TimerId id = nextTimer_++;
  timers_[id] = Timer{Clock::now() + delay, std::move(fn)};
  return id;
}

void EventLoop::Cancel(TimerId id) { timers_.erase(id); }

int EventLoop::PollTimeoutMs() const {
  if (timers_.empty()) return 1000;
  auto due = Clock::time_point::max();
  for (const auto& [id, t] : timers_) due = std::min(due, t.due);
  // Rounds up so the poll never wakes before a timer is due: 2.3 ms left gives 3. An overdue timer
  // gives 0, and the wait never exceeds 1000 ms.
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(ms, 0, 1000));
}

void EventLoop::RunDueTimers() {
  const auto now = Clock::now();
  // Timers due now, in the order they were set (ids grow).
  std::vector<TimerId> due;
  for (const auto& [id, t] : timers_)
    if (t.due <= now) due.push_back(id);
  for (TimerId id : due) {
    auto it = timers_.find(id);
    if (it == timers_.end()) continue;  // cancelled by an earlier timer
    // The callback is moved out and its entry erased before it runs, so it can call Cancel or
    // After without touching its own entry. Timers it adds wait for the next pass.
    auto fn = std::move(it->second.fn);
    timers_.erase(it);
    fn();
  }
}

void EventLoop::Run() {
  running_ = true;
  std::vector<pollfd> fds;
  std::vector<uint64_t> generations;
  while (running_) {
    for (auto& fn : beforePoll_) fn();
    fds.clear();
    generations.clear();
    for (const auto& [fd, w] : watchers_) {
      fds.push_back(pollfd{fd, w.events, 0});
      generations.push_back(w.generation);
    }
    const int n = ::poll(fds.data(), fds.size(), PollTimeoutMs());
    if (n < 0 && errno != EINTR) {
      std::fprintf(stderr, "boxsim: poll: %s\n", std::strerror(errno));
      return;
    }
    for (std::size_t i = 0; n > 0 && i < fds.size() && running_; ++i) {
      if (!fds[i].revents) continue;
      // A handler may have closed this descriptor, and a new one may have
      // taken its number: the generation tells them apart.
      auto it = watchers_.find(fds[i].fd);
      if (it == watchers_.end() || it->second.generation != generations[i]) continue;
      auto handler = it->second.handler;  // the handler may unwatch itself
      handler(fds[i].revents);
    }
    // Runs even when a handler called Stop during this pass.
    RunDueTimers();
  }
}

}  // namespace boxsim
