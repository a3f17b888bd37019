/*
 * Sends one ICMP echo request to an IPv4 address and waits up to a timeout for the matching reply.
 * It first tries a datagram ICMP socket, then a raw one, and spawns the system ping tool only when
 * neither socket kind can be opened or used. PingHost parses dotted text and allows 50 ms for the
 * reply.
 */
#include "platform/IcmpEcho.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

extern char** environ;

namespace platform {
namespace {

int64_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // A monotonic clock keeps deadlines unaffected by changes to the wall clock.
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

uint16_t Checksum(const uint8_t* data, size_t len) {
  uint32_t sum = 0;
  // This is the Internet checksum: a ones'-complement sum of big-endian 16-bit words. An odd last
  // byte counts as a high byte padded with zero, so the 13-byte packet gives six words plus one
  // padded byte. Carries are folded back into the low 16 bits, and the complement is returned in
  // network order.
  for (size_t i = 0; i + 1 < len; i += 2) sum += uint32_t(data[i] << 8 | data[i + 1]);
  if (len & 1) sum += uint32_t(data[len - 1] << 8);
  while (sum >> 16) sum = (sum & 0xffff) + (sum >> 16);
  return htons(uint16_t(~sum));
}

// Owns one descriptor and closes it on every return path.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// 1: reply, 0: no reply, -1: this kind of socket is not available.
int EchoOverSocket(int type, in_addr_t address, int timeoutMs) {
  Fd sock(socket(AF_INET, type | SOCK_CLOEXEC, IPPROTO_ICMP));
  // -1 tells the caller to try the next socket kind.
  if (sock.get() < 0) return -1;

  // Echoes may run on several threads at once (pings from windows, the
  // fleet's workers): each takes a number of its own.
  static std::atomic<uint16_t> sequence{0};
  // The id is the process id cut to 16 bits. The shared atomic counter gives each concurrent echo
  // its own sequence number, starting at 1.
  const uint16_t id = uint16_t(getpid());
  const uint16_t seq = uint16_t(sequence.fetch_add(1, std::memory_order_relaxed) + 1);
  // The packet is an 8-byte ICMP header plus a 5-byte payload. It starts zeroed, so the checksum
  // field counts as zero while summed and is then stored at bytes 2 and 3.
  uint8_t packet[8 + 5] = {};
  packet[0] = ICMP_ECHO;
  packet[4] = uint8_t(id >> 8);
  packet[5] = uint8_t(id);
  packet[6] = uint8_t(seq >> 8);
  packet[7] = uint8_t(seq);
  std::memcpy(packet + 8, "Hello", 5);
  const uint16_t sum = Checksum(packet, sizeof packet);
  std::memcpy(packet + 2, &sum, 2);

  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = address;
  if (sendto(sock.get(), packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0)
    return (errno == EACCES || errno == EPERM) ? -1 : 0;

  const int64_t deadline = NowMs() + timeoutMs;
  for (;;) {
    // The time left is recomputed on each pass, so stray datagrams never stretch the wait past the
    // deadline.
    const int64_t left = deadline - NowMs();
    if (left <= 0) return 0;
    pollfd p{sock.get(), POLLIN, 0};
    const int r = poll(&p, 1, int(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return 0;
    uint8_t buf[1500];
    sockaddr_in from{};
    socklen_t fromLen = sizeof from;
    const ssize_t n = recvfrom(sock.get(), buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
    // Datagrams from any other host are skipped.
    if (n <= 0 || from.sin_addr.s_addr != address) continue;
    const uint8_t* icmp = buf;
    size_t icmpLen = size_t(n);
    if (type == SOCK_RAW) {  // raw sockets deliver the IP header too
      // The header length is the low nibble of the first byte, counted in 32-bit words; 0x45 gives
      // 20 bytes, and 8 ICMP header bytes must follow.
      const size_t ihl = size_t(buf[0] & 0x0f) * 4;
      if (icmpLen < ihl + 8) continue;
      icmp += ihl;
      icmpLen -= ihl;
      // A raw socket sees every ICMP message reaching the host, so only ones carrying this
      // process's id are kept.
      if (icmp[4] != uint8_t(id >> 8) || icmp[5] != uint8_t(id)) continue;
    } else if (icmpLen < 8) {
      continue;  // the kernel rewrites the id of datagram sockets
    }
    // The reply must be an echo reply with this call's sequence number.
    if (icmp[0] == ICMP_ECHOREPLY && icmp[6] == uint8_t(seq >> 8) && icmp[7] == uint8_t(seq)) return 1;
  }
}

bool EchoWithPingTool(in_addr_t address, int timeoutMs) {
  char addr[INET_ADDRSTRLEN] = {};
  in_addr a{};
  a.s_addr = address;
  inet_ntop(AF_INET, &a, addr, sizeof addr);
  char wait[32];
  // The timeout goes to -W in seconds with three decimals; 1500 ms becomes "1.500".
  std::snprintf(wait, sizeof wait, "%.3f", timeoutMs / 1000.0);
  const char* argv[] = {"ping", "-n", "-q", "-c", "1", "-W", wait, addr, nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // ping's output is discarded; only its exit status counts.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, "ping", &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;

  // ping obeys -W, but never wait on it without a bound of our own: the
  // process descriptor becomes readable when ping ends.
  const int bound = timeoutMs + 2000;
  int status = 0;
  const int pidfd = int(syscall(SYS_pidfd_open, pid, 0));
  bool ended = false;
  if (pidfd >= 0) {
    pollfd p{pidfd, POLLIN, 0};
    const int64_t deadline = NowMs() + bound;
    for (;;) {
      // Each poll waits only for what is left of the bound, never less than zero.
      const int r = poll(&p, 1, int(std::max<int64_t>(0, deadline - NowMs())));
      if (r < 0 && errno == EINTR) continue;
      ended = r > 0;
      break;
    }
    close(pidfd);
  }
  // A ping not seen to end is killed. Either way the child is reaped, so no zombie remains.
  if (!ended) kill(pid, SIGKILL);
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!ended) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool IcmpEcho(uint32_t address, int timeoutMs) {
  // The order is datagram socket, then raw socket, then the ping tool.
  int r = EchoOverSocket(SOCK_DGRAM, address, timeoutMs);
  if (r < 0) r = EchoOverSocket(SOCK_RAW, address, timeoutMs);
  if (r < 0) return EchoWithPingTool(address, timeoutMs);
  return r == 1;
}

bool PingHost(const QString& address) { return IcmpEcho(inet_addr(address.toLocal8Bit().constData()), 50); }

}  // namespace platform
