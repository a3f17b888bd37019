#pragma once
// One box asked over its own TCP session: its status, or one setting. Each
// call blocks its thread for at most the network link's own bounds (connect
// 3 s, write 5 s, read 5 s per exchange), so a deaf box costs its own time.
#include <QString>

#include "fleet/BoxRow.h"
#include "fleet/FleetSetting.h"

namespace fleet {

// get_system_info, then get_network_info when withAddresses (and the box
// answered the first).
BoxStatus AskStatus(const QString& address, bool withAddresses);

// Sends the setting: Answered when the box took it, Refused when it answered
// no, NotAnswered with the reason otherwise.
ApplyResult ApplySetting(const QString& address, const FleetSetting& setting);

}  // namespace fleet
