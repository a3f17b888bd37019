#pragma once
// A descriptor another thread makes readable to wake a poll() loop, and
// that the loop clears again: unlike a Cancellation, it is woken and
// cleared any number of times.
namespace platform {

class Wakeup {
 public:
  Wakeup();
  ~Wakeup();
  Wakeup(const Wakeup &) = delete;
  Wakeup &operator=(const Wakeup &) = delete;

  // Any thread: Fd() becomes readable until the next Clear().
  void Signal();
  // The waiting thread, before it looks at what it was woken for.
  void Clear();
  int Fd() const { return fd_; }

 private:
  int fd_ = -1;
};

}  // namespace platform
