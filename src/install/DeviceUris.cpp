/*
 * Builds the device URIs that print queues use and checks whether the ruze3 backend is present.
 * Each address is rewritten to dotted decimal, and the address and port are checked before any URI
 * is built.
 */
#include "DeviceUris.h"

#ifdef _WIN32
#include <winsock2.h>
#else
#include <arpa/inet.h>
#endif

#include <QFileInfo>

#include "links/net/DeviceUri.h"
#include "util/Ipv4Text.h"

namespace install {

namespace {

QString DottedDecimal(const QString& ip) {
  // The address as inet_addr reads it (octal and hex parts too), in network order.
  const auto a = inet_addr(ip.toLatin1().constData());
  // The bytes are read in memory order, which is network order, so b[0] is the address's first
  // part.
  const auto* b = reinterpret_cast<const unsigned char*>(&a);
  return QStringLiteral("%1.%2.%3.%4").arg(b[0]).arg(b[1]).arg(b[2]).arg(b[3]);
}

bool UsablePort(int port) { return port >= 1 && port <= 65535; }

}  // namespace

QString SocketUri(const QString& ip, int port) {
  return QStringLiteral("socket://%1:%2/?snmp=false").arg(DottedDecimal(ip)).arg(port);
}

QString FollowUri(const QString& serial, const QString& ip, int port, const QString& hardwareAddress) {
  if (!util::IsLegalIP(ip) || !UsablePort(port)) return {};
  // The URI is built from serial, port, dotted address and the normalised hardware address, then
  // read back.
  const std::string uri = links::FormatDeviceUri({serial.toStdString(), uint16_t(port), DottedDecimal(ip).toStdString(),
                                                  links::NormalHardwareAddress(hardwareAddress.toStdString())});
  // The backend's own reader decides what a serial may be.
  return links::ParseDeviceUri(uri) ? QString::fromStdString(uri) : QString();
}

QString DeviceUriFor(const QString& ip, int port, const QString& followSerial, const QString& hardwareAddress) {
  if (!util::IsLegalIP(ip) || !UsablePort(port)) return {};
  return followSerial.isEmpty() ? SocketUri(ip, port) : FollowUri(followSerial, ip, port, hardwareAddress);
}

bool FollowBackendInstalled() {
  // Where kFollowQueuesHere is false, the answer is false without looking at the disk.
  if (!kFollowQueuesHere) return false;
  // Falls back to /usr/lib/cups when CUPS_SERVERBIN is not set.
  const QString serverBin = qEnvironmentVariable("CUPS_SERVERBIN", QStringLiteral("/usr/lib/cups"));
  return QFileInfo(serverBin + QStringLiteral("/backend/ruze3")).isExecutable();
}

}  // namespace install
