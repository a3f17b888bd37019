/*
 * Shared helpers that start boxsim and speak its framed protocol from outside. Box::Start runs the
 * binary tied to the test process and waits for its ready line. Exchange sends raw bytes to
 * command port 5000 on an IPv4 address and reads until WholeFrame sees a complete frame, the box
 * closes or the wait ends. Ask frames one request through Exchange and drops the 8-byte reply
 * header. ReadFrame keeps the same stopping rule on any descriptor, such as a pseudo-terminal.
 */
#include "BoxsimFixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "HandFrame.h"

namespace boxsimtest {

using Clock = std::chrono::steady_clock;

std::string Frame(const std::string& payload) {
  return testframe::HandFrame(QByteArray::fromStdString(payload)).toStdString();
}

bool Box::Start(const std::vector<std::string>& args) {
  std::vector<std::string> all = args;
  all.push_back("--exit-with-parent");
  if (!proc_.Start(testsupport::BinPath("boxsim"), all)) return false;
  // True only if the ready line came within 5 s and the process is still running; an early exit
  // also ends the wait, but then fails.
  return testsupport::WaitUntil(
             [this] { return proc_.Log().find("boxsim ready\n") != std::string::npos || !proc_.Running(); },
             std::chrono::seconds(5)) &&
         proc_.Running();
}

namespace {
bool WholeFrame(const std::string& b) {
  // Complete once the 8-byte header and as many payload bytes as its little-endian size in bytes 2
  // and 3 are in, so a 2-byte payload needs 10 bytes; bytes past the frame still count as whole.
  return b.size() >= 8 && b.size() >= 8u + (static_cast<unsigned char>(b[2]) | static_cast<unsigned char>(b[3]) << 8);
}
}  // namespace

std::string ReadFrame(int fd, std::chrono::milliseconds wait, std::vector<std::size_t>* chunks) {
  const auto deadline = Clock::now() + wait;
  std::string got;
  while (!WholeFrame(got)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) break;
    char buf[65536];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
    if (chunks) chunks->push_back(static_cast<std::size_t>(n));
  }
  return got;
}

Received Exchange(const std::string& host, const std::string& bytes, std::chrono::milliseconds wait) {
  Received r;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(5000);
  ::inet_pton(AF_INET, host.c_str(), &sa.sin_addr);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    ::close(fd);
    // A refused connection reads as closed with no bytes.
    r.closed = true;
    return r;
  }
  ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  const auto deadline = Clock::now() + wait;
  while (!WholeFrame(r.bytes)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) break;
    char buf[65536];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) {
      r.closed = true;
      break;
    }
    r.bytes.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return r;
}

std::string Ask(const std::string& host, const std::string& request) {
  const Received r = Exchange(host, Frame(request));
  return WholeFrame(r.bytes) ? r.bytes.substr(8) : std::string();
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace boxsimtest
