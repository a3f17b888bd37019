#pragma once
// The standard TCP/IP ports the queues print through: one per printer on a
// box (IP_ADDRESS_PORT), found or made, and moved when the box's address
// changes. A queue's device URI (socket://IP:PORT) stands for its port.
#include <QString>
#include <optional>

#include "install/Spooler.h"

namespace install::win {

struct SocketTarget {
  QString address;
  int port = 0;
};
// The address and port of a socket:// URI; nullopt for any other URI.
std::optional<SocketTarget> SocketTargetOf(const QString& deviceUri);

// The name of a standard TCP/IP port that prints RAW to address:port: one
// set so already, or one added now. Empty with *status filled on failure.
QString PortPrintingTo(const SocketTarget& target, install::spooler::Status* status);

// The device URI a port stands for: socket://IP:PORT for a standard TCP/IP
// port printing RAW, else the port's own name.
QString DeviceUriOfPort(const QString& portName);

// ConfigPort: the port named so prints to target from now on, every queue on
// it with it.
install::spooler::Status MovePort(const QString& portName, const SocketTarget& target);

}  // namespace install::win
