/*
 * Runs a TCP listener on port 5000 of the given IPv4 address and hands each accepted connection to
 * a caller's session function on a thread of its own. It also offers helpers that read a
 * size-prefixed frame, write a whole buffer and wait for the peer to close. Each Serve call
 * accepts at most one connection. Join, which the destructor also runs, waits for every session
 * thread before the listener is closed.
 */
#include "TestBox.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nettest {

TestBox::TestBox(const std::string& ip, int backlog) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int one = 1;
  ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(5000);
  ::inet_pton(AF_INET, ip.c_str(), &a.sin_addr);
  // On either failure fd_ ends at -1, so listening() reports false.
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, backlog) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

TestBox::~TestBox() {
  Join();
  if (fd_ >= 0) ::close(fd_);
}

void TestBox::Serve(std::function<void(int)> session) {
  const int listener = fd_;
  threads_.emplace_back([listener, session = std::move(session)] {
    pollfd p{listener, POLLIN, 0};
    if (::poll(&p, 1, 10000) != 1) return;
    const int c = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) return;
    session(c);
    ::close(c);
  });
}

void TestBox::Join() {
  for (auto& t : threads_) t.join();
  threads_.clear();
}

namespace {
bool ReadExactly(int fd, char* out, int n) {
  for (int got = 0; got < n;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 5000) != 1) return false;
    const ssize_t r = ::recv(fd, out + got, size_t(n - got), 0);
    if (r <= 0) return false;
    got += int(r);
  }
  return true;
}
}  // namespace

QByteArray ReadFrame(int fd) {
  QByteArray head(8, '\0');
  if (!ReadExactly(fd, head.data(), 8)) return {};
  // The size is little-endian in bytes 2 and 3: bytes 0x19 then 0x00 give 25.
  const int size = uint8_t(head[2]) | (uint8_t(head[3]) << 8);
  QByteArray body(size, '\0');
  // If the body does not arrive in full, the caller gets the header alone.
  if (!ReadExactly(fd, body.data(), size)) return head;
  return head + body;
}

void WriteAll(int fd, const QByteArray& bytes) {
  for (qsizetype done = 0; done < bytes.size();) {
    const ssize_t n = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
    if (n <= 0) return;
    done += n;
  }
}

bool WaitForEof(int fd, int ms) {
  char c;
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, ms) == 1 && ::recv(fd, &c, 1, 0) == 0;
}

}  // namespace nettest
