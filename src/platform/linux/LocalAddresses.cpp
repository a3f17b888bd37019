/*
 * Collects the text form of every IPv4 address on the machine's interfaces, skipping all other
 * protocols.
 */
#include "platform/LocalAddresses.h"

#include <QNetworkInterface>

namespace platform {

QStringList LocalIPv4Addresses() {
  QStringList out;
  for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
    if (a.protocol() == QAbstractSocket::IPv4Protocol) out.append(a.toString());
  }
  return out;
}

}  // namespace platform
