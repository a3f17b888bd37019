#include "JobStream.h"

#include <cups/backend.h>
#include <cups/sidechannel.h>
#include <signal.h>
#include <unistd.h>

#include <QString>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/TcpSocket.h"

namespace backend {

namespace {

constexpr int kConnectMs = 10000;
constexpr int kStepMs = 500;  // how soon a SIGTERM or a change is noticed

volatile sig_atomic_t gTerminate = 0;
void NoteTerminate(int) { gTerminate = 1; }

// SIGTERM noted rather than acted on, for as long as the object lives.
class TermNoted {
 public:
  TermNoted() {
    struct sigaction a {};
    a.sa_handler = NoteTerminate;
    a.sa_flags = SA_RESTART;
    sigemptyset(&a.sa_mask);
    ::sigaction(SIGTERM, &a, &previous_);
  }
  ~TermNoted() { ::sigaction(SIGTERM, &previous_, nullptr); }
  TermNoted(const TermNoted&) = delete;
  TermNoted& operator=(const TermNoted&) = delete;

 private:
  struct sigaction previous_ {};
};

using Clock = std::chrono::steady_clock;

// Reports, once each, that the printer stopped taking data and that it
// took it again.
class StallReport {
 public:
  StallReport(const std::string& where, int stalledMs) : where_(where), stalledMs_(stalledMs) {}
  void Progress() {
    last_ = Clock::now();
    if (!stalled_) return;
    stalled_ = false;
    std::fprintf(stderr, "STATE: -offline-report\nINFO: The printer at %s takes data again\n", where_.c_str());
  }
  void Idle() {
    if (stalled_ || Clock::now() - last_ < std::chrono::milliseconds(stalledMs_)) return;
    stalled_ = true;
    std::fprintf(stderr,
                 "STATE: +offline-report\nINFO: The printer at %s does not take data (out of paper, a jam, or busy?); "
                 "waiting\n",
                 where_.c_str());
  }

 private:
  std::string where_;
  int stalledMs_;
  Clock::time_point last_ = Clock::now();
  bool stalled_ = false;
};

// What the printer sent back, passed to the filters as it comes.
void PassBack(platform::TcpSocket& socket) {
  char back[4096];
  for (;;) {
    size_t got = 0;
    if (socket.ReadSome(back, sizeof back, got, 0) != platform::TcpSocket::Io::Done || got == 0) return;
    cupsBackChannelWrite(back, got, 1.0);
  }
}

enum class Write { Done, Broken, Ended };

// All len bytes, however long the printer takes, unless SIGTERM ends it
// (only noticed while no byte moves when ignoring it is not asked for).
Write WriteAll(platform::TcpSocket& socket, const char* data, size_t len, StallReport& stall, bool termEnds) {
  for (size_t done = 0; done < len;) {
    size_t written = 0;
    const platform::TcpSocket::Io io = socket.WriteAll(data + done, len - done, kStepMs, &written);
    done += written;
    if (written > 0) stall.Progress();
    PassBack(socket);
    if (io == platform::TcpSocket::Io::Done) return Write::Done;
    if (io != platform::TcpSocket::Io::TimedOut) return Write::Broken;
    if (gTerminate && termEnds) return Write::Ended;
    stall.Idle();
  }
  return Write::Done;
}

ssize_t ReadSome(int fd, char* buf, size_t cap) {
  for (;;) {
    const ssize_t n = ::read(fd, buf, cap);
    if (n >= 0 || errno != EINTR) return n;
  }
}

}  // namespace

StreamResult StreamJob(int fd, bool fromStandardInput, int copies, const std::string& host, uint16_t port,
                       const StreamTimes& times, StreamProgress* progress) {
  const std::string where = host + ":" + std::to_string(port);
  if (copies > 1 && ::lseek(fd, 0, SEEK_SET) != 0) {
    std::fprintf(stderr, "ERROR: The job cannot be read again for %d copies: %s\n", copies, std::strerror(errno));
    return StreamResult::InputFailed;
  }
  platform::TcpSocket socket;
  if (!socket.Connect(QString::fromStdString(host), port, kConnectMs)) {
    std::fprintf(stderr, "INFO: The printer's port %s does not answer (%s)\n", where.c_str(),
                 qPrintable(socket.ErrorText()));
    return StreamResult::NoPort;
  }
  // The side channel looks at the connection until it closes.
  struct Shown {
    StreamProgress* progress;
    ~Shown() {
      if (progress) progress->SetSocket(nullptr);
    }
  } shown{progress};
  if (progress) progress->SetSocket(&socket);
  gTerminate = 0;
  TermNoted term;
  std::fprintf(stderr, "INFO: Sending the job to %s\n", where.c_str());
  // From a file nothing is waited for on SIGTERM; from the filters it only
  // counts once they have ended.
  const bool termEnds = !fromStandardInput;
  StallReport stall(where, times.stalledMs);
  std::vector<char> buf(64 * 1024);
  long long sent = 0;
  for (int copy = 0; copy < copies; ++copy) {
    if (copy > 0 && ::lseek(fd, 0, SEEK_SET) != 0) {
      std::fprintf(stderr, "ERROR: The job cannot be read again for copy %d of %d: %s\n", copy + 1, copies,
                   std::strerror(errno));
      return StreamResult::InputFailed;
    }
    for (;;) {
      if (gTerminate && termEnds) return StreamResult::Ended;
      const ssize_t n = ReadSome(fd, buf.data(), buf.size());
      if (n < 0) {
        std::fprintf(stderr, "ERROR: Cannot read the job: %s\n", std::strerror(errno));
        return StreamResult::InputFailed;
      }
      if (n == 0) break;
      if (progress) progress->Read(size_t(n));
      switch (WriteAll(socket, buf.data(), size_t(n), stall, termEnds)) {
        case Write::Done:
          break;
        case Write::Ended:
          return StreamResult::Ended;
        case Write::Broken:
          std::fprintf(stderr, "ERROR: The connection to the printer at %s broke off after %lld bytes: %s\n",
                       where.c_str(), sent, qPrintable(socket.ErrorText()));
          return StreamResult::Broken;
      }
      sent += n;
      if (progress) progress->Written(size_t(n));
    }
  }
  // A SIGTERM while the filters wrote has had its effect: they ended, and
  // what they wrote is all sent. One from now on ends the wait.
  if (gTerminate && termEnds) return StreamResult::Ended;
  gTerminate = 0;

  // The printer has it when it closes after the last byte, or when it has
  // taken every byte and stays silent: a reset means it did not.
  socket.ShutdownWrite();
  std::fprintf(stderr, "DEBUG: Sent %lld bytes; waiting for the printer to take the last of them\n", sent);
  bool allTaken = false;
  Clock::time_point allTakenAt;
  // Known before the first read: a reset already seen while writing fails it at once.
  long unacknowledged = socket.UnacknowledgedBytes();
  for (;;) {
    if (gTerminate) return StreamResult::Ended;
    char back[4096];
    size_t got = 0;
    const platform::TcpSocket::Io io = socket.ReadSome(back, sizeof back, got, kStepMs);
    if (io == platform::TcpSocket::Io::Closed) break;
    if (io == platform::TcpSocket::Io::Failed) {
      // How far the job got: what the print server's network side had
      // acknowledged when it reset. The printer behind it may have read
      // less, so no more is claimed.
      if (unacknowledged > 0)
        std::fprintf(stderr,
                     "ERROR: The printer at %s reset the connection before the end of the job; %lld of the job's "
                     "%lld bytes had reached the print server: %s\n",
                     where.c_str(), sent - unacknowledged, sent, qPrintable(socket.ErrorText()));
      else if (unacknowledged == 0)
        std::fprintf(stderr,
                     "ERROR: The printer at %s reset the connection instead of closing it, after all %lld bytes of "
                     "the job had reached the print server: %s\n",
                     where.c_str(), sent, qPrintable(socket.ErrorText()));
      else
        std::fprintf(stderr, "ERROR: The printer at %s reset the connection before the end of the job: %s\n",
                     where.c_str(), qPrintable(socket.ErrorText()));
      return StreamResult::Broken;
    }
    if (got > 0) cupsBackChannelWrite(back, got, 1.0);
    unacknowledged = socket.UnacknowledgedBytes();
    if (unacknowledged > 0) {
      allTaken = false;
      stall.Idle();
      continue;
    }
    stall.Progress();
    if (!allTaken) allTakenAt = Clock::now();
    allTaken = true;
    if (Clock::now() - allTakenAt >= std::chrono::milliseconds(times.closeMs)) break;
  }
  std::fprintf(stderr, "INFO: Ready to print.\n");
  return StreamResult::Printed;
}

}  // namespace backend
