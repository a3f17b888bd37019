#include "platform/IcmpEcho.h"

#include <winsock2.h>
#include <ws2tcpip.h>
// iphlpapi.h needs winsock2.h first.
#include <ipexport.h>
#include <icmpapi.h>
#include <iphlpapi.h>

#include <cstring>

namespace platform {

// Windows lets every user send echoes through the ICMP library: no socket
// of our own, no privilege, no helper program.
bool IcmpEcho(uint32_t address, int timeoutMs) {
  const HANDLE icmp = ::IcmpCreateFile();
  if (icmp == INVALID_HANDLE_VALUE) return false;
  char payload[] = "Hello";
  // Room for one reply, its payload and the error record Windows may add.
  unsigned char replies[sizeof(ICMP_ECHO_REPLY) + sizeof payload + 8 + 16] = {};
  const DWORD n = ::IcmpSendEcho(icmp, IPAddr(address), payload, WORD(sizeof payload - 1), nullptr, replies,
                                 DWORD(sizeof replies), DWORD(timeoutMs < 1 ? 1 : timeoutMs));
  ::IcmpCloseHandle(icmp);
  if (n == 0) return false;
  ICMP_ECHO_REPLY reply;
  std::memcpy(&reply, replies, sizeof reply);
  return reply.Status == IP_SUCCESS && reply.Address == address;
}

bool PingHost(const QString& address) { return IcmpEcho(::inet_addr(address.toLocal8Bit().constData()), 50); }

}  // namespace platform
