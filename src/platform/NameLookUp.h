#pragma once
// Name look-ups with a bound: the system resolver may wait on a name server
// that never answers, with no bound of its own that we can set. Look-ups run
// on a small process-wide pool of threads (at most kNameLookUpThreads), queued
// when all are busy; a caller that gives up has its look-up dropped from the
// queue, or its answer discarded when it had started.
//
// At exit the idle threads are told to end and joined; a thread still inside
// the resolver is left to the end of the process. Nothing it touches is ever
// destroyed (the pool is never freed), so exit never waits on a name server.
#include <QByteArray>
#include <cstddef>

struct sockaddr_in;

namespace platform {

inline constexpr std::size_t kNameLookUpThreads = 4;

// The IPv4 address of name: a dotted address at once, a name through the
// resolver, waited for no longer than timeoutMs.
bool LookUpName(const QByteArray& name, sockaddr_in& out, int timeoutMs);

// The function the pool's threads call for one name (getaddrinfo for IPv4).
using NameResolver = bool (*)(const QByteArray& name, sockaddr_in& out);
// Tests replace the resolver (a silent name server, a fixed answer); nullptr
// restores the system's. Set it while no look-up runs.
void SetNameResolverForTests(NameResolver resolver);

}  // namespace platform
