#pragma once
#include <QString>

#include "settings/PageView.h"

namespace settings {

// Fills the ETH0, ETH1 and WLAN configuration sections from a
// get_network_info reply. The DNS edit shows the gateway: the reply carries
// no DNS server. eth1 is optional; eth0 and wlan are required, and a reply
// that is not an object stops with Json::JsonError before anything changes.
void Set_Network_Value(const QString& text, PageView& view);

}  // namespace settings
