#pragma once
// The broker the fleet reaches boxes by serial through, kept in a settings
// file of its own (INI: host, port, user, password and, for TLS, ca_file
// under [broker]), which the fleet window writes and ruze3-cli reads. What
// the file does not say is the built-in broker's; without a port, the port
// is the usual one for the connection (8883 with TLS).
#include <QString>

#include "links/mqtt/BrokerSession.h"

namespace fleet {

// $XDG_CONFIG_HOME/ruze3/broker.conf, or the platform's own place for it.
QString DefaultBrokerFile();
links::BrokerSettings ReadBrokerFile(const QString& path);
// False when the file cannot be written.
bool WriteBrokerFile(const QString& path, const links::BrokerSettings& settings);

}  // namespace fleet
