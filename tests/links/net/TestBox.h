#pragma once
// A box made of a few lines: listens on port 5000 of a loopback address and
// plays one scripted session per accepted connection on its own thread.
#include <QByteArray>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "HandFrame.h"

namespace nettest {

class TestBox {
 public:
  // Listens on ip:5000; backlog as given to listen().
  explicit TestBox(const std::string& ip, int backlog = 4);
  ~TestBox();  // waits for the sessions, then closes
  TestBox(const TestBox&) = delete;
  TestBox& operator=(const TestBox&) = delete;

  bool listening() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  // Accepts the next connection (within 10 s) and runs session(fd) on a
  // thread; the connection is closed when session returns.
  void Serve(std::function<void(int fd)> session);
  void Join();

 private:
  int fd_ = -1;
  std::vector<std::thread> threads_;
};

// Reads one request frame (header and the size it announces), within 5 s.
QByteArray ReadFrame(int fd);
void WriteAll(int fd, const QByteArray& bytes);
// True when the peer closed within ms (a read returns end of stream).
bool WaitForEof(int fd, int ms);
using testframe::HandFrame;

}  // namespace nettest
