/*
 * Runs helper programs for tests. posix_spawnp starts each one with stdin from /dev/null and with
 * stdout and stderr in a temporary file that Log reads back. Running polls the child without
 * blocking, and Stop sends SIGTERM, then SIGKILL once the grace period is over. Both reap the
 * child and keep its wait status. The destructor stops a running child and deletes the log.
 * BinPath finds helper binaries, and WaitForTcpPort polls until a listener accepts.
 */
#include "ChildProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace testsupport {

// RUZE_BIN_DIR, when set, overrides the built-in default directory.
std::string BinPath(const std::string& name) {
  const char* dir = std::getenv("RUZE_BIN_DIR");
  return std::string(dir ? dir : RUZE_BIN_DIR_DEFAULT) + "/" + name;
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) Stop();
  if (!logPath_.empty()) ::unlink(logPath_.c_str());
}

// A failed mkstemp returns false before any spawn. The parent closes its copy of the log
// descriptor because the child has its own duplicates. If the spawn fails, pid_ is set to -1, but
// logPath_ stays set, so the destructor still deletes the file.
bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& args) {
  char tmpl[] = "/tmp/ruze-child-XXXXXX";
  const int logFd = mkstemp(tmpl);
  if (logFd < 0) return false;
  logPath_ = tmpl;

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, logFd, 1);
  posix_spawn_file_actions_adddup2(&actions, logFd, 2);
  const int rc = posix_spawnp(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(logFd);
  if (rc != 0) pid_ = -1;
  return rc == 0;
}

bool ChildProcess::Running() {
  if (pid_ <= 0) return false;
  // WNOHANG returns 0 while the child runs. When the child is reaped, its status is kept and pid_
  // is reset. Any other result, -1 included, is reported as running.
  const pid_t r = waitpid(pid_, &status_, WNOHANG);
  if (r == pid_) {
    pid_ = -1;
    return false;
  }
  return true;
}

// If no child is running, the last wait status is returned as is. Otherwise the child is polled
// every 10 ms until the grace period ends, then killed with SIGKILL and reaped with a blocking
// wait. The raw waitpid status is returned.
int ChildProcess::Stop(std::chrono::milliseconds grace) {
  if (pid_ <= 0) return status_;
  ::kill(pid_, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + grace;
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(pid_, &status_, WNOHANG) == pid_) {
      pid_ = -1;
      return status_;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid_, SIGKILL);
  waitpid(pid_, &status_, 0);
  pid_ = -1;
  return status_;
}

// The whole file is read again on each call, so the result includes whatever the child has written
// so far.
std::string ChildProcess::Log() const {
  std::ifstream in(logPath_);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// host must be a dotted IPv4 literal, because no name lookup is done. Each attempt uses a new
// socket and closes it at once. The loop retries every 20 ms and returns true at the first
// accepted connection.
bool WaitForTcpPort(const std::string& host, int port, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(uint16_t(port));
  if (inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1) return false;
  while (std::chrono::steady_clock::now() < deadline) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    if (ok) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

}  // namespace testsupport
