#pragma once
// What the filters ask the backend on the spooler's side channel
// (cupsSideChannelDoRequest), answered on a thread of its own while the
// backend waits for data, for the box or for the printer: bidirectional
// (no), the printer's device id as the box reports it, whether the printer
// is connected, and draining (once every byte the filters wrote before the
// request has been taken by the printer). Anything else is not implemented,
// as the spooler's own network backends say.
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/TcpSocket.h"
#include "util/HandOff.h"

namespace backend {

// How far the job has gone, shared by the stream (which changes it) and
// the side channel (which reads it).
class StreamProgress {
 public:
  // The printer's connection, or nullptr once it is gone: cleared before
  // the socket closes.
  void SetSocket(platform::TcpSocket* socket);
  void Read(size_t bytes);     // taken from the filters
  void Written(size_t bytes);  // handed to the printer's connection
  // Waits until every byte read or waiting in inputFd has been handed over
  // and acknowledged. False when there is no connection or it went.
  bool Drain(int inputFd);
  bool Connected();

 private:
  std::mutex m_;
  std::condition_variable changed_;
  platform::TcpSocket* socket_ = nullptr;
  unsigned long long read_ = 0, written_ = 0;
};

class SideChannel {
 public:
  // deviceId: the printer's device id once the box has been asked; called
  // on the side channel's thread. Nothing runs when the spooler gave no
  // side channel (descriptor 4 closed).
  SideChannel(StreamProgress& progress, int inputFd, std::function<std::optional<std::string>()> deviceId);
  ~SideChannel();
  SideChannel(const SideChannel&) = delete;
  SideChannel& operator=(const SideChannel&) = delete;

 private:
  void Serve();
  // False when no request could be read.
  bool Answer();

  StreamProgress& progress_;
  int inputFd_;
  std::function<std::optional<std::string>()> deviceId_;
  util::WakeCounter stop_;
  std::thread thread_;
};

}  // namespace backend
