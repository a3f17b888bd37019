#pragma once
// The one TCP client socket of the tool: name look-up, connect, write and
// read, each bounded by its own time. The descriptor stays non-blocking for
// its whole life, so no call can fall back on the kernel's own retries
// (minutes against an address that drops connection attempts). TCP_NODELAY
// is set, because a command frame is one small write that must leave at once.
#include <QString>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "platform/Cancellation.h"

struct sockaddr_in;

namespace platform {

// The IPv4 address of host: a dotted address at once, a name through the
// resolver (platform/NameLookUp), waited for no longer than timeoutMs.
// Blank, empty and NUL-containing names fail.
bool ResolveIPv4(const QString& host, sockaddr_in& out, int timeoutMs);

class TcpSocket {
 public:
  enum class Io {
    Done,      // everything asked for happened
    TimedOut,  // the bound ran out first
    Closed,    // the peer ended the stream (reads only)
    Failed,    // a socket error: error() holds errno
  };

  TcpSocket() = default;
  ~TcpSocket() { Close(); }
  TcpSocket(TcpSocket&& other) noexcept;
  TcpSocket& operator=(TcpSocket&& other) noexcept;
  TcpSocket(const TcpSocket&) = delete;
  TcpSocket& operator=(const TcpSocket&) = delete;

  // Every wait from now on also ends when cancel is cancelled: the call
  // fails with error() ECANCELED. cancel must outlive the socket's use;
  // nullptr watches nothing.
  void WatchCancel(const Cancellation* cancel) { cutFd_ = cancel ? cancel->Fd() : -1; }
  bool Cancelled() const { return error_ == ECANCELED; }

  // Closes any earlier connection, then looks host up and connects to port,
  // the two together within timeoutMs.
  bool Connect(const QString& host, uint16_t port, int timeoutMs);
  // Sends all len bytes within timeoutMs (no SIGPIPE on a closed peer).
  // written, when given, gets how many left before the bound ran out or the
  // socket failed: a caller that goes on after a time-out knows where.
  Io WriteAll(const void* data, size_t len, int timeoutMs, size_t* written = nullptr);
  // Waits up to timeoutMs for data, then takes what is there (at most cap
  // bytes) into buf; got is the count. timeoutMs 0 only looks.
  Io ReadSome(void* buf, size_t cap, size_t& got, int timeoutMs);
  // Waits until data (or the end of the stream) can be read, or wakeFd
  // becomes readable, or timeoutMs passes (-1: no bound; the wake descriptor
  // is the way out). Lets a reader thread sleep until told to stop.
  enum class Wake { Readable, Woken, TimedOut, Failed };
  Wake WaitReadable(int wakeFd, int timeoutMs) const;
  // True when at least one more byte is waiting right now.
  bool HasPendingData() const;
  // Ends both directions without releasing the descriptor: a reader that
  // is still waiting on it sees the end of the stream.
  void Shutdown();
  // Ends the sending direction only: the peer reads the end of the stream
  // after the last byte, and may still answer or close.
  void ShutdownWrite();
  // Bytes sent but not yet acknowledged by the peer; -1 when not known.
  long UnacknowledgedBytes() const;
  void Close();
  // A descriptor another thread makes readable to end this socket's waits
  // (connect, write, read) at once: they fail with ECANCELED. -1: none.
  // Name look-ups keep their own bound.
  void SetCutFd(int fd) { cutFd_ = fd; }

  bool IsOpen() const { return fd_ >= 0; }
  int error() const { return error_; }
  QString ErrorText() const;

 private:
  int fd_ = -1;
  int cutFd_ = -1;
  // Written by whichever thread saw the failure (a reader thread and a
  // writer may share one socket).
  std::atomic<int> error_{0};
  // The kernel tells a reset once, to the first call that asks; kept here so
  // that every later read or write fails with it too. A look for data
  // between two writes must not swallow it and leave the next read an
  // orderly end of stream.
  std::atomic<int> broken_{0};
};

}  // namespace platform
