#pragma once
// Starts build/bin/boxsim for one test and talks to it with plain sockets.
#include <chrono>
#include <string>
#include <vector>

#include "ChildProcess.h"

namespace boxsimtest {

// A frame written out byte by byte (55 AA, size LE, byte sum LE, payload).
std::string Frame(const std::string& payload);

class Box {
 public:
  // Starts boxsim with args and waits for its "boxsim ready" line.
  bool Start(const std::vector<std::string>& args);
  std::string Log() const { return proc_.Log(); }
  int Stop() { return proc_.Stop(); }

 private:
  testsupport::ChildProcess proc_;
};

struct Received {
  std::string bytes;
  bool closed = false;  // the box closed the connection
};

// Writes bytes to host:5000 and reads until a whole frame is in, the box
// closes, or the wait ends.
Received Exchange(const std::string& host, const std::string& bytes,
                  std::chrono::milliseconds wait = std::chrono::milliseconds(2000));
// The reply's payload for one request, or "" when no whole frame came.
std::string Ask(const std::string& host, const std::string& request);

// Reads from fd until a whole frame is in or the wait ends; chunk sizes as
// they arrived go to chunks when given.
std::string ReadFrame(int fd, std::chrono::milliseconds wait, std::vector<std::size_t>* chunks = nullptr);

std::string ReadFile(const std::string& path);

}  // namespace boxsimtest
