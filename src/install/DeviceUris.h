#pragma once
// The device URIs a queue prints through: straight to the printer's TCP port
// on the box (socket://), or to the box found by its serial wherever DHCP put
// it (ruze3://, through the spooler's ruze3 backend).
#include <QString>

namespace install {

// socket://ip:port/?snmp=false (without snmp=false the spooler waits for an
// SNMP answer the box never gives, about 4 s per job); the address as the
// box is reached, dotted decimal, whatever form (octal or hex parts) was typed.
QString SocketUri(const QString& ip, int port);
// ruze3://SERIAL/PORT?host=IP[&mac=HARDWARE-ADDRESS]; empty for a serial of
// other characters than letters, digits, "-" and "_" (at most 64) or an
// illegal address or port. The hardware address (what the box's eth0
// reported) is left out when it is not one.
QString FollowUri(const QString& serial, const QString& ip, int port, const QString& hardwareAddress = {});
// FollowUri when a serial is given, else SocketUri; empty for an address
// that is not IPv4 or a port outside 1..65535.
QString DeviceUriFor(const QString& ip, int port, const QString& followSerial = {},
                     const QString& hardwareAddress = {});
// Queues that follow their box are CUPS queues with the ruze3 backend:
// Windows has no port monitor for them.
#ifdef _WIN32
constexpr bool kFollowQueuesHere = false;
#else
constexpr bool kFollowQueuesHere = true;
#endif
// Whether the spooler here has the ruze3 backend ($CUPS_SERVERBIN/backend,
// /usr/lib/cups/backend): without it the spooler refuses ruze3:// queues.
bool FollowBackendInstalled();

}  // namespace install
