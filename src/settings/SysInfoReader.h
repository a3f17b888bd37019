#pragma once
#include <QString>
#include <cstdint>

#include "settings/SystemValues.h"

namespace settings {

// "Run: D days H hours M minutes S seconds", always all four parts.
QString SecToString(uint32_t seconds);

// Reads a get_system_info reply into status, field by field in the order
// the page shows them. Text that is not JSON gives nothing. A missing or
// ill-typed required field stops the reading with util::json::JsonError, the
// fields before it read; runtime, recvtimeout, reboot and mDNS are each
// skipped silently when they cannot be read.
void ReadSystemStatus(const QString& text, SystemStatus& status);

}  // namespace settings
