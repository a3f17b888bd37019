#pragma once
// Datagrams as from many different senders on this computer, at a steady
// rate, from a thread of its own: one socket, each datagram's source set
// with IP_PKTINFO (every 127.x.y.z address is this computer's), so that
// 65,536 senders need no 65,536 sockets. Sender i is 127.1.0.0 + i, clear
// of 127.0.0.0/16 where the tests' boxes live. Traffic stays on loopback.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace testsupport {

class LoopbackFlood {
 public:
  // frame(i) is what sender i sends, every time.
  LoopbackFlood(uint16_t port, int senders, int perSecond, const std::function<QByteArray(int)>& frame)
      : port_(port), perSecond_(perSecond) {
    frames_.reserve(size_t(senders));
    for (int i = 0; i < senders; ++i) frames_.push_back(frame(i));
  }
  ~LoopbackFlood() {
    Stop();
    if (fd_ >= 0) ::close(fd_);
  }
  LoopbackFlood(const LoopbackFlood&) = delete;
  LoopbackFlood& operator=(const LoopbackFlood&) = delete;

  static QByteArray SenderAddress(int i) {
    in_addr a{htonl(0x7F010000u + uint32_t(i))};
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &a, text, sizeof text);
    return QByteArray(text);
  }

  // Starts sending; false when the socket cannot be made.
  bool Start() {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0 || frames_.empty()) return false;
    thread_ = std::thread([this] { Run(); });
    return true;
  }
  // Sends for the given time at most, then stops by itself.
  bool StartFor(std::chrono::milliseconds time) {
    until_ = std::chrono::steady_clock::now() + time;
    return Start();
  }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  bool Done() const { return done_.load(); }
  unsigned long long Sent() const { return sent_.load(); }

 private:
  void Run() {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port_);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const auto start = std::chrono::steady_clock::now();
    size_t next = 0;
    unsigned long long due = 0;
    // Paced in 1 ms steps: an unpaced sender on loopback mostly measures
    // the kernel's own drops before the socket.
    for (long step = 1; !stop_.load(std::memory_order_relaxed); ++step) {
      const auto now = std::chrono::steady_clock::now();
      if (until_ && now >= *until_) break;
      due = (unsigned long long)(perSecond_) * (unsigned long long)(step) / 1000;
      while (sent_.load(std::memory_order_relaxed) < due) {
        SendFrom(next, to);
        next = (next + 1) % frames_.size();
      }
      std::this_thread::sleep_until(start + std::chrono::milliseconds(step));
    }
    done_ = true;
  }

  void SendFrom(size_t i, const sockaddr_in& to) {
    const QByteArray& frame = frames_[i];
    iovec io{const_cast<char*>(frame.constData()), size_t(frame.size())};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr m{};
    m.msg_name = const_cast<sockaddr_in*>(&to);
    m.msg_namelen = sizeof to;
    m.msg_iov = &io;
    m.msg_iovlen = 1;
    m.msg_control = control;
    m.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&m);
    c->cmsg_level = IPPROTO_IP;
    c->cmsg_type = IP_PKTINFO;
    c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    info.ipi_spec_dst.s_addr = htonl(0x7F010000u + uint32_t(i));
    std::memcpy(CMSG_DATA(c), &info, sizeof info);
    ::sendmsg(fd_, &m, 0);
    // Counted whether or not the kernel took it: the pace is what is offered.
    sent_.fetch_add(1, std::memory_order_relaxed);
  }

  uint16_t port_;
  int perSecond_;
  std::vector<QByteArray> frames_;
  int fd_ = -1;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> done_{false};
  std::atomic<unsigned long long> sent_{0};
  std::optional<std::chrono::steady_clock::time_point> until_;
};

}  // namespace testsupport
