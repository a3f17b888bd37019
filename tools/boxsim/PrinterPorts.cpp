/*
 * Simulates the box's raw printer ports: one non-blocking listener per requested TCP port, with
 * each accepted connection tracked as a Job under an id that only grows. OnData reads a job's
 * bytes and copies them into a hidden part file under jobsDir_. It also applies the configured
 * stall or reset at an exact byte count. End of stream renames the part file to its final job
 * name. Watches and timers refer to jobs by id, so a callback for a job that has already ended
 * finds nothing.
 */
#include "PrinterPorts.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Net.h"

namespace boxsim {

namespace {
// Numbers are zero-padded to four digits: job 7 becomes "job-0007.prn".
std::string JobName(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "job-%04d.prn", number);
  return name;
}
}  // namespace

PrinterPorts::~PrinterPorts() {
  // Unfinished jobs are discarded: their part files are deleted, never renamed.
  for (auto& [id, job] : jobs_) {
    ::close(job->fd);
    if (job->file >= 0) {
      ::close(job->file);
      ::unlink(job->partPath.c_str());
    }
  }
  for (auto& [port, fd] : listeners_) ::close(fd);
}

bool PrinterPorts::Sync(const std::set<uint16_t>& ports, std::string& err) {
  // Listeners for ports no longer in the set are closed first. Ports already open are kept, so
  // their pending connections survive.
  for (auto it = listeners_.begin(); it != listeners_.end();) {
    if (ports.count(it->first)) {
      ++it;
      continue;
    }
    loop_.Unwatch(it->second);
    ::close(it->second);
    it = listeners_.erase(it);
  }
  bool ok = true;
  for (uint16_t port : ports) {
    if (listeners_.count(port)) continue;
    std::string e;
    const int fd = ListenTcp(addr_, port, e);
    if (fd < 0) {
      // Failures are joined with "; " and the remaining ports are still opened, so the result can
      // be false while other ports serve.
      err += (err.empty() ? "" : "; ") + e;
      ok = false;
      continue;
    }
    if (misbehaviour_.stallAfter > 0) {
      // A bounded window (set before the connections exist, so that they
      // start with it), so that a stop in reading reaches the sender after
      // a few megabytes; several times loopback's segment size, or the
      // window opens again only at the sender's next probe.
      const int size = 512 * 1024;
      ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    }
    listeners_[port] = fd;
    loop_.Watch(fd, POLLIN, [this, fd, port](short) { Accept(fd, port); });
  }
  return ok;
}

void PrinterPorts::Accept(int listenFd, uint16_t port) {
  const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) return;
  auto job = std::make_unique<Job>();
  job->fd = fd;
  job->port = port;
  // Ids only grow, so a stale timer's id never names a newer job.
  const uint64_t id = nextId_++;
  jobs_[id] = std::move(job);
  loop_.Watch(fd, POLLIN, [this, id](short) { OnData(id); });
}

// Numbered at its first byte, so that connections that only probe the port
// leave no gaps in the job numbers.
void PrinterPorts::StartJob(Job& job) {
  job.number = ++jobCount_;
  if (jobsDir_.empty()) return;
  // Written under a hidden name and renamed when complete, so a file named
  // job-NNNN.prn is always a whole job.
  job.partPath = jobsDir_ + "/." + JobName(job.number) + ".part";
  job.file = ::open(job.partPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (job.file < 0)
    std::fprintf(stderr, "boxsim: %s: %s (job discarded)\n", job.partPath.c_str(), std::strerror(errno));
}

void PrinterPorts::OnData(uint64_t id) {
  Job& job = *jobs_.at(id);
  char buf[16384];
  size_t want = sizeof buf;
  // Up to the byte where it misbehaves, exactly.
  for (const size_t at : {misbehaviour_.stallAfter, misbehaviour_.resetAfter})
    if (at > job.bytes && at - job.bytes < want) want = at - job.bytes;
  const ssize_t n = ::recv(job.fd, buf, want, 0);
  // EAGAIN and EINTR just wait for the next readiness; 0 (peer closed) or any other error ends the
  // job.
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
  if (n <= 0) return Finish(id);
  if (job.bytes == 0) StartJob(job);
  job.bytes += static_cast<std::size_t>(n);
  if (job.file < 0) return;
  for (ssize_t done = 0; done < n;) {
    const ssize_t w = ::write(job.file, buf + done, static_cast<std::size_t>(n - done));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      std::fprintf(stderr, "boxsim: %s: %s (job discarded)\n", job.partPath.c_str(), std::strerror(errno));
      ::close(job.file);
      ::unlink(job.partPath.c_str());
      job.file = -1;
      return;
    }
    done += w;
  }
  // Reset is checked before stall, so when both thresholds are reached in one read the connection
  // is reset.
  if (misbehaviour_.resetAfter > 0 && job.bytes >= misbehaviour_.resetAfter) return Reset(id);
  // job.stalled makes the stall happen once per job. Unwatching stops the reads, so the receive
  // buffer fills and the sender blocks.
  if (misbehaviour_.stallAfter > 0 && !job.stalled && job.bytes >= misbehaviour_.stallAfter) {
    job.stalled = true;
    std::fprintf(stderr, "boxsim: port %u: job %d stops reading for %d ms\n", static_cast<unsigned>(job.port),
                 job.number, misbehaviour_.stallMs);
    loop_.Unwatch(job.fd);
    loop_.After(std::chrono::milliseconds(misbehaviour_.stallMs), [this, id] {
      // The job may have ended meanwhile, and then nothing is watched again.
      if (!jobs_.count(id)) return;
      std::fprintf(stderr, "boxsim: port %u: job %d reads again\n", static_cast<unsigned>(jobs_.at(id)->port),
                   jobs_.at(id)->number);
      loop_.Watch(jobs_.at(id)->fd, POLLIN, [this, id](short) { OnData(id); });
    });
  }
}

void PrinterPorts::Reset(uint64_t id) {
  Job& job = *jobs_.at(id);
  std::fprintf(stderr, "boxsim: port %u: job %d reset after %zu bytes\n", static_cast<unsigned>(job.port), job.number,
               job.bytes);
  // Linger on with a zero timeout makes close send a reset instead of an orderly FIN.
  const linger hard{1, 0};
  ::setsockopt(job.fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  loop_.Unwatch(job.fd);
  ::close(job.fd);
  if (job.file >= 0) {
    ::close(job.file);
    ::unlink(job.partPath.c_str());
  }
  // The job's number stays used, so the next job's number skips past it.
  jobs_.erase(id);
}

void PrinterPorts::Finish(uint64_t id) {
  Job& job = *jobs_.at(id);
  loop_.Unwatch(job.fd);
  ::close(job.fd);
  if (job.file >= 0) {
    ::close(job.file);
    const std::string final = jobsDir_ + "/" + JobName(job.number);
    if (::rename(job.partPath.c_str(), final.c_str()) != 0)
      std::fprintf(stderr, "boxsim: %s: %s\n", final.c_str(), std::strerror(errno));
  }
  // Connections that sent nothing are not logged.
  if (job.bytes > 0)
    std::fprintf(stderr, "boxsim: port %u: job %d, %zu bytes\n", static_cast<unsigned>(job.port), job.number,
                 job.bytes);
  jobs_.erase(id);
}

}  // namespace boxsim
