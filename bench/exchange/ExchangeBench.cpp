// One get_system_info exchange with boxsim on loopback: through protocol and
// NetLink, next to a minimal raw-socket client doing the same exchange.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QString>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

// Passed to posix_spawn below, so boxsim starts with this program's environment.
extern char **environ;

#include "links/net/NetLink.h"
#include "protocol/BoxSession.h"
#include "protocol/Commands.h"

namespace {

// The loopback address boxsim is told to listen on, and the one both the raw client and NetLink
// connect to.
constexpr const char *kAddress = "127.0.6.1";

// Readiness probe: a fresh TCP connection that is closed at once; true only if connect succeeded.
bool Accepts(const sockaddr_in &addr) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const bool ok = ::connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

// Port and address in network byte order, as connect expects them; built anew for each probe.
sockaddr_in BoxAddress() {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(5000);
  ::inet_pton(AF_INET, kAddress, &addr.sin_addr);
  return addr;
}

// One boxsim for the whole run, started from beside this program; ended
// when the program ends.
class Box {
 public:
  // The function-local static spawns boxsim on the first call from either benchmark; later calls
  // reuse it, and its destructor at program exit sends SIGTERM and reaps the child.
  static void Ensure() { static Box box; }
  ~Box() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }

 private:
  Box() {
    char self[PATH_MAX] = {};
    // readlink does not add a terminator, so one byte is kept free and the string is built from
    // the returned length n.
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path = n > 0 ? std::string(self, size_t(n)) : std::string("build/bin/x");
    // Keeps the folder of the running program and swaps the file name, e.g. /opt/b/bench_exchange
    // becomes /opt/b/boxsim.
    path = path.substr(0, path.rfind('/')) + "/boxsim";
    std::string a[] = {path, "--address", kAddress, "--announce-to", "off"};
    char *argv[] = {a[0].data(), a[1].data(), a[2].data(), a[3].data(), a[4].data(), nullptr};
    // A failed spawn leaves pid_ at -1, which skips the wait loop and leads straight to the exit
    // below.
    if (::posix_spawn(&pid_, path.c_str(), nullptr, nullptr, argv, environ) != 0) pid_ = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls every 20 ms for at most 10 s until boxsim accepts a connection.
    while (pid_ > 0 && !Accepts(BoxAddress()) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));  // start-up of a separate program
    }
    // One last probe after the loop, because the deadline may pass just as boxsim comes up;
    // without a box no benchmark can run, so the whole program exits.
    if (pid_ <= 0 || !Accepts(BoxAddress())) {
      std::fprintf(stderr, "boxsim did not start from %s\n", path.c_str());
      std::exit(1);
    }
  }
  pid_t pid_ = -1;
};

void BM_ComPacket(benchmark::State &state) {
  Box::Ensure();
  // Built once, outside the timed loop, so only the exchange itself is measured.
  protocol::BoxSession session(std::make_shared<links::NetLink>(QString::fromLatin1(kAddress)));
  for (auto _ : state) {
    const protocol::Reply reply = protocol::get_system_info(session);
    // A failed or empty reply marks the benchmark skipped and ends the loop.
    if (!reply.Ok() || reply.text.isEmpty()) {
      state.SkipWithError("no reply");
      break;
    }
    benchmark::DoNotOptimize(reply);
  }
}

// The least a client can do: connect, one write, read the announced frame.
bool RawExchange(const sockaddr_in &addr, const std::string &frame, char *buf, size_t cap) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  bool ok = ::connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) == 0 &&
            ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) == ssize_t(frame.size());
  size_t len = 0;
  // Reads until the peer closes, an error occurs, or the 8-byte header plus the little-endian
  // length in bytes 2 and 3 has arrived; e.g. 0x10, 0x01 there means 8 + 272 = 280 bytes.
  while (ok) {
    const ssize_t n = ::recv(fd, buf + len, cap - len, 0);
    if (n <= 0) break;
    len += size_t(n);
    if (len >= 8 && len >= 8u + (uint8_t(buf[2]) | (uint8_t(buf[3]) << 8))) break;
  }
  ::close(fd);
  // True only if connect and the full send succeeded and more than a bare header came back.
  return ok && len > 8;
}

void BM_RawSocket(benchmark::State &state) {
  Box::Ensure();
  const sockaddr_in addr = BoxAddress();
  // 55 AA, size 25, byte sum 2365 = 0x093D, then the text
  const std::string frame = std::string("\x55\xAA\x19\x00\x3D\x09\x00\x00", 8) + R"({"cmd":"get_system_info"})";
  char buf[4096];
  for (auto _ : state) {
    if (!RawExchange(addr, frame, buf, sizeof buf)) {
      state.SkipWithError("no reply");
      break;
    }
    benchmark::DoNotOptimize(buf);
  }
}

// Registered in this order, so the raw client runs first.
BENCHMARK(BM_RawSocket)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComPacket)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
