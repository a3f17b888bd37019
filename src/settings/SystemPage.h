#pragma once
// The System info page's actions: save the general settings, reboot.
#include "settings/PageContext.h"
#include "settings/PageNotice.h"
#include "settings/SystemValues.h"

namespace settings {

// Sends the name, receive time-out, auto restart and discovery settings in
// that order. A name refused, a time-out that is not 0..255, or a failed
// name, restart or discovery setting ends the save; a failed time-out is
// reported and the rest still sent.
Notices SaveSystemSettings(PageContext& ctx, const SystemSettings& settings);
// What the window asks before a reboot.
QString RebootQuestion();
// After the user confirmed: a box on its way down may not answer.
Notices RebootBox(PageContext& ctx);

}  // namespace settings
