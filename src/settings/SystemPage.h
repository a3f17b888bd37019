#pragma once
// The System info page's actions: save the general settings, reboot. The
// checks run on the window's thread before anything is sent; the Send...
// functions run off it, as a request for one box, and return what happened.
#include <optional>

#include "protocol/BoxRequest.h"
#include "settings/PageNotice.h"
#include "settings/SystemValues.h"

namespace settings {

// A name is needed before anything goes out.
std::optional<Notice> CheckSystemSettings(const SystemSettings& settings);
// Sends the name, receive time-out, auto restart and discovery settings in
// that order. A time-out that is not 0..255, or a failed name, restart or
// discovery setting ends the save; a failed time-out is reported and the
// rest still sent.
Notices SendSystemSettings(const protocol::BoxRequest& request, const SystemSettings& settings);
// What the progress window says while a page sends settings.
QString SendingText();
// What the window asks before a reboot.
QString RebootQuestion();
// After the user confirmed: a box on its way down may not answer.
Notices SendReboot(const protocol::BoxRequest& request);

}  // namespace settings
