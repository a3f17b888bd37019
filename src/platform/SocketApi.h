#pragma once
// The socket calls whose spelling differs between Linux and Winsock, so that
// the socket classes keep one logic for both. Descriptors are ints on both
// systems: Windows hands out socket handles that fit one, as Qt relies on.
// Errors come back as errno values on both (Winsock's codes mapped), so that
// callers compare against ECANCELED, ETIMEDOUT and the like alike.
#include <QString>
#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#endif

namespace platform::sock {

#ifdef _WIN32
// Winsock's own pollfd holds a SOCKET; ours an int like everything else.
struct PollFd {
  int fd;
  short events;
  short revents;
};
using SockLen = int;
#else
using PollFd = pollfd;
using SockLen = socklen_t;
#endif

// Makes sockets usable (Winsock's start-up, once per process; nothing on Linux).
void EnsureStarted();
// A non-blocking socket that no child process inherits; -1 with LastError().
int Open(int domain, int type, int protocol = 0);
void Close(int fd);
// The last socket error as an errno value.
int LastError();
// poll() on sockets: the count ready, 0 when timeoutMs (-1: none) ran out,
// -1 on an error. Interrupted calls are retried with the time left.
int Poll(PollFd* fds, size_t n, int timeoutMs);
// Without blocking, and without SIGPIPE from a closed peer.
long Send(int fd, const void* data, size_t len);
long Recv(int fd, void* buf, size_t cap, bool peek = false);
int SetOption(int fd, int level, int name, int value);
// The error a non-blocking connect ended with (SO_ERROR), as an errno value.
int PendingError(int fd);
// The system's own words for an error LastError() gave.
QString ErrorText(int err);

}  // namespace platform::sock
