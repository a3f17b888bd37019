/*
 * Keeps the job's progress where two threads meet, and answers the spooler's side-channel requests
 * from it. The stream thread reports through SetSocket, Read and Written, and the side channel's
 * thread asks Connected and Drain, all under one mutex. Written and SetSocket wake a waiting
 * Drain, which also looks again every kAckLook. A SideChannel runs Serve on its own thread,
 * reading one request and writing one reply at a time, and its destructor signals the stop counter
 * and joins that thread.
 */
#include "SideChannel.h"

#include <cups/sidechannel.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace backend {

namespace {
// How often the acknowledgement of the last bytes is looked at while a
// drain waits: the kernel tells no one when it comes.
constexpr std::chrono::milliseconds kAckLook{50};
}  // namespace

void StreamProgress::SetSocket(platform::TcpSocket* socket) {
  {
    const std::lock_guard<std::mutex> hold(m_);
    socket_ = socket;
  }
  // Notified after the lock is dropped. A Drain that is waiting when the socket is cleared wakes
  // and returns false.
  changed_.notify_all();
}

void StreamProgress::Read(size_t bytes) {
  const std::lock_guard<std::mutex> hold(m_);
  read_ += bytes;
}

void StreamProgress::Written(size_t bytes) {
  {
    const std::lock_guard<std::mutex> hold(m_);
    written_ += bytes;
  }
  changed_.notify_all();
}

bool StreamProgress::Connected() {
  const std::lock_guard<std::mutex> hold(m_);
  return socket_ != nullptr;
}

bool StreamProgress::Drain(int inputFd) {
  int waiting = 0;
  // Bytes the filters wrote but the stream has not read yet still count as sent before the
  // request. When FIONREAD fails, they count as none.
  if (::ioctl(inputFd, FIONREAD, &waiting) != 0) waiting = 0;
  std::unique_lock<std::mutex> hold(m_);
  // For example, 4096 read and 1000 waiting make a target of 5096: Drain returns true once
  // written_ reaches 5096 and nothing is unacknowledged.
  const unsigned long long target = read_ + (unsigned long long)(waiting > 0 ? waiting : 0);
  for (;;) {
    if (!socket_) return false;
    if (written_ >= target && socket_->UnacknowledgedBytes() == 0) return true;
    changed_.wait_for(hold, kAckLook);
  }
}

SideChannel::SideChannel(StreamProgress& progress, int inputFd, std::function<std::optional<std::string>()> deviceId)
    : progress_(progress), inputFd_(inputFd), deviceId_(std::move(deviceId)) {
  // F_GETFD fails on a closed descriptor. In that case no thread starts, and the destructor
  // returns at once.
  if (::fcntl(CUPS_SC_FD, F_GETFD) == -1) return;
  thread_ = std::thread([this] { Serve(); });
}

SideChannel::~SideChannel() {
  if (!thread_.joinable()) return;
  stop_.Signal();
  thread_.join();
}

void SideChannel::Serve() {
  for (;;) {
    pollfd p[2] = {{CUPS_SC_FD, POLLIN, 0}, {stop_.Fd(), POLLIN, 0}};
    if (::poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // A stop, or an invalid side-channel descriptor, ends the loop. A failed read ends it only
    // together with a hangup or an error; otherwise it just polls again.
    if (p[1].revents != 0 || (p[0].revents & POLLNVAL)) return;
    // The spooler closed its end: nothing more will be asked.
    if (!Answer() && (p[0].revents & (POLLHUP | POLLERR))) return;
  }
}

bool SideChannel::Answer() {
  cups_sc_command_t command = CUPS_SC_CMD_NONE;
  cups_sc_status_t status = CUPS_SC_STATUS_NONE;
  char data[2048];
  int length = sizeof data;
  if (cupsSideChannelRead(&command, &status, data, &length, 1.0) != 0) return false;
  // Reset so that each reply starts as OK with no data.
  status = CUPS_SC_STATUS_OK;
  length = 0;
  switch (command) {
    case CUPS_SC_CMD_GET_BIDI:
      data[0] = CUPS_SC_BIDI_NOT_SUPPORTED;
      length = 1;
      break;
    case CUPS_SC_CMD_GET_CONNECTED:
      data[0] = progress_.Connected() ? 1 : 0;
      length = 1;
      break;
    case CUPS_SC_CMD_GET_DEVICE_ID: {
      std::optional<std::string> id = deviceId_ ? deviceId_() : std::nullopt;
      if (!id) {
        if (const char* given = std::getenv("1284DEVICEID")) id = given;
      }
      if (!id || id->empty()) {
        status = CUPS_SC_STATUS_NOT_IMPLEMENTED;
        break;
      }
      // Cut to one byte less than the buffer: a 3000-byte id is sent as its first 2047 bytes.
      length = int(std::min(id->size(), sizeof data - 1));
      std::memcpy(data, id->data(), size_t(length));
      break;
    }
    // With no connection yet, the reply is not implemented. A connection lost while waiting gives
    // an I/O error.
    case CUPS_SC_CMD_DRAIN_OUTPUT:
      if (!progress_.Connected())
        status = CUPS_SC_STATUS_NOT_IMPLEMENTED;
      else if (!progress_.Drain(inputFd_))
        status = CUPS_SC_STATUS_IO_ERROR;
      break;
    default:
      status = CUPS_SC_STATUS_NOT_IMPLEMENTED;
      break;
  }
  cupsSideChannelWrite(command, status, data, length, 1.0);
  return true;
}

}  // namespace backend
