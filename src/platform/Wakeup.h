#pragma once
// A descriptor another thread makes readable to wake a poll() loop
// (sock::Poll, TcpSocket::WaitReadable), and that the loop clears again:
// unlike a Cancellation, it is woken and cleared any number of times. An
// eventfd on Linux; on Windows, where only sockets can be waited on beside
// a socket, a loopback datagram socket connected to itself, with an event
// for the waits on device I/O (WaitForMultipleObjects).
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
#ifdef _WIN32
  // An event handle, set while Fd() is readable.
  void *Event() const { return event_; }
#endif

 private:
  int fd_ = -1;
#ifdef _WIN32
  void *event_ = nullptr;
#endif
};

}  // namespace platform
