#pragma once
// The system's own words for an error code, and what a failed spooler call
// means for the install layer (refused for want of rights, no spooler).
#include <QString>

#include "install/Spooler.h"

namespace install::win {

// FormatMessage's text for code, without its line end; "error N" when the
// system has none.
QString SystemErrorText(unsigned long code);

// A failed call's status: its code, the system's text for it, and whether it
// was a want of rights or a spooler that did not answer.
install::spooler::Status FailedStatus(unsigned long code);
// FailedStatus(GetLastError()).
install::spooler::Status LastErrorStatus();

}  // namespace install::win
