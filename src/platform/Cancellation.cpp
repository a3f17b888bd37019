#include "platform/Cancellation.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <sys/eventfd.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <stdexcept>

#include "platform/SocketApi.h"

namespace platform {

struct Cancellation::Hooks {
  std::mutex m;
  // Read without the mutex: a link may look while it holds a lock of its
  // own that a hook takes.
  std::atomic<bool> cancelled{false};
  std::list<std::function<void()>> wakes;
};

struct Cancellation::Hook::Entry {
  std::weak_ptr<Cancellation::Hooks> hooks;
  std::list<std::function<void()>>::iterator at;
};

namespace {

#ifdef _WIN32
// Winsock waits on sockets only: a loopback datagram socket connected to
// itself, which a datagram to itself makes readable.
int OpenWake() {
  const int fd = sock::Open(AF_INET, SOCK_DGRAM);
  if (fd < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int n = sizeof a;
  if (::bind(SOCKET(fd), reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
      ::getsockname(SOCKET(fd), reinterpret_cast<sockaddr *>(&a), &n) != 0 ||
      ::connect(SOCKET(fd), reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
    sock::Close(fd);
    return -1;
  }
  return fd;
}
void SignalWake(int fd) {
  const char one = 1;
  sock::Send(fd, &one, 1);
}
void CloseWake(int fd) { sock::Close(fd); }
#else
int OpenWake() { return ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }
void SignalWake(int fd) {
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(fd, &one, sizeof one);
}
void CloseWake(int fd) { ::close(fd); }
#endif

}  // namespace

Cancellation::Cancellation() : hooks_(std::make_shared<Hooks>()) {
  fd_ = OpenWake();
  if (fd_ < 0) throw std::runtime_error("cannot make a wake-up descriptor");
}

Cancellation::~Cancellation() { CloseWake(fd_); }

void Cancellation::Cancel() {
  std::lock_guard<std::mutex> hold(hooks_->m);
  if (hooks_->cancelled) return;
  hooks_->cancelled = true;
  // Never read back: the descriptor stays readable for good.
  SignalWake(fd_);
  for (const auto &wake : hooks_->wakes) wake();
}

bool Cancellation::Cancelled() const { return hooks_->cancelled.load(); }

bool Cancellation::Pause(int ms) const {
  sock::PollFd p{fd_, POLLIN, 0};
  const int r = sock::Poll(&p, 1, ms < 0 ? 0 : ms);
  if (r > 0) return false;
  return !Cancelled();
}

Cancellation::Hook Cancellation::OnCancel(std::function<void()> wake) const {
  Hook hook;
  std::lock_guard<std::mutex> hold(hooks_->m);
  if (hooks_->cancelled) {
    wake();
    return hook;
  }
  hooks_->wakes.push_back(std::move(wake));
  hook.entry_ = std::make_shared<Hook::Entry>(Hook::Entry{hooks_, std::prev(hooks_->wakes.end())});
  return hook;
}

Cancellation::Hook::~Hook() {
  if (!entry_) return;
  if (const std::shared_ptr<Hooks> hooks = entry_->hooks.lock()) {
    std::lock_guard<std::mutex> hold(hooks->m);
    hooks->wakes.erase(entry_->at);
  }
}

const Cancellation &Cancellation::Never() {
  static const Cancellation never;
  return never;
}

}  // namespace platform
