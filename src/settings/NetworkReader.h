#pragma once
#include <QString>

#include "settings/AddressValues.h"

namespace settings {

// Reads a get_network_info reply into settings: eth0, then eth1 where the
// box has it, then wlan. The DNS is the gateway: the reply carries no DNS
// server. eth0 and wlan are required; a reply that is not an object stops
// with util::json::JsonError before anything is read, and a section that cannot
// be read stops the reading there, the sections before it read.
void ReadNetworkSettings(const QString& text, NetworkSettings& settings);

}  // namespace settings
