#pragma once
// Reading the status replies into a fleet row's fields.
#include <QByteArray>
#include <QString>
#include <optional>

#include "fleet/BoxRow.h"

namespace fleet {

// The name, serial, firmware and printers of a get_system_info reply, or an
// error text for people when the reply is not one (a refusal, text that is
// not JSON, members missing).
std::optional<QString> ReadSystemInfo(const QByteArray& text, BoxStatus& out);

// "eth0 192.168.1.100 (DHCP), wlan 192.168.2.57" from a get_network_info
// reply; empty when it holds no addresses.
QString ReadNetworkAddresses(const QByteArray& text);

// The refusal in a status document ({"ret": non-zero, "error": ...}): its
// text for people, or nothing when the document is no refusal.
std::optional<QString> RefusalIn(const QByteArray& text);

}  // namespace fleet
