#pragma once
#include <QString>
#include <cstdint>

#include "settings/PageView.h"

namespace settings {

// "Run: D days H hours M minutes S seconds", always all four parts.
QString SecToString(uint32_t seconds);

// Fills the System info, Network status and USB printer sections from a
// get_system_info reply. Text that is not JSON changes nothing. A missing or
// ill-typed required field stops the filling with Json::JsonError after the
// controls before it were filled; runtime, recvtimeout, reboot and mDNS are
// each skipped silently when they cannot be read.
void Set_SysInfo_Value(const QString& text, PageView& view);

}  // namespace settings
