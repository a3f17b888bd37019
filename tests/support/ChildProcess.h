#pragma once
// Starts a helper program (boxsim, mosquitto, cupsd) for a test and ends it
// when the test ends. Output goes to a log file that a failing test prints.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "TempDir.h"
#include "WaitUntil.h"

namespace testsupport {

// Path of a program built by this project (build/bin/NAME).
std::string BinPath(const std::string& name);

class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts program (a path or a name looked up in PATH) with args.
  // Returns false when it could not be started.
  bool Start(const std::string& program, const std::vector<std::string>& args);
  // SIGTERM, then SIGKILL after a grace time; returns the wait status.
  int Stop(std::chrono::milliseconds grace = std::chrono::milliseconds(2000));
  bool Running();
  pid_t pid() const { return pid_; }
  std::string Log() const;  // what the program wrote so far

 private:
  pid_t pid_ = -1;
  std::string logPath_;
  int status_ = 0;
};

// Waits until something accepts TCP connections on host:port.
bool WaitForTcpPort(const std::string& host, int port, std::chrono::milliseconds timeout);

}  // namespace testsupport
