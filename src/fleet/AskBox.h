#pragma once
// One box asked over its own TCP session: its status, or one setting. Each
// call blocks its thread for at most the network link's own bounds (connect
// 3 s, write 5 s, read 5 s per exchange), so a deaf box costs its own time.
#include <QString>
#include <memory>

#include "fleet/BoxRow.h"
#include "fleet/FleetSetting.h"
#include "platform/Cancellation.h"

namespace fleet {

// get_system_info, then get_network_info when withAddresses (and the box
// answered the first). cancel ends the asking at once (not answering then).
BoxStatus AskStatus(const QString& address, bool withAddresses,
                    const platform::Cancellation& cancel = platform::Cancellation::Never());

// Sends the setting: Answered when the box took it, Refused when it answered
// no, NotAnswered with the reason otherwise (a cancel included: a box counts
// as changed only when it answered).
ApplyResult ApplySetting(const QString& address, const FleetSetting& setting,
                         const platform::Cancellation& cancel = platform::Cancellation::Never());

// The same over any link to the box (a box through the broker).
BoxStatus AskStatus(std::shared_ptr<protocol::Link> link, bool withAddresses, const platform::Cancellation& cancel);
ApplyResult ApplySetting(std::shared_ptr<protocol::Link> link, const FleetSetting& setting,
                         const platform::Cancellation& cancel);

}  // namespace fleet
