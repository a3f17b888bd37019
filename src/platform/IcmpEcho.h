#pragma once
// One ICMP echo request to an IPv4 address (network byte order). True when
// an echo reply from that address arrives within timeoutMs.
//
// On Linux it tries, in order: an unprivileged ICMP datagram socket (allowed
// when the user's group is inside net.ipv4.ping_group_range), a raw socket
// (root or CAP_NET_RAW), and the system's ping tool, which carries its own
// privilege. On Windows the ICMP library sends it, for any user.
#include <QString>
#include <cstdint>

namespace platform {

bool IcmpEcho(uint32_t address, int timeoutMs);

// One echo to a dotted address with a 50 ms wait; true when a reply came back.
bool PingHost(const QString& address);

}  // namespace platform
