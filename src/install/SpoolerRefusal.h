#pragma once
// Why the spooler said no, in words for the user: its own reason, and for a
// want of rights how to get them. The words are the same on both systems
// (SpoolerRefusal.cpp); what to do about it is each system's
// (linux/SpoolerRefusal.cpp, win/SpoolerRefusal.cpp).
#include <QString>

#include "install/Spooler.h"

namespace install {

// The spooler's reason; for a want of rights how to get them; for a
// spooler that does not answer how to start it.
QString RefusalText(const install::spooler::Status& status);

// Each system's part of it: the whole text for a spooler that does not
// answer (reason: why), and what follows the reason for a want of rights.
QString SpoolerUnreachableText(const QString& reason);
QString HowToGetTheRights();

// Linux: the group whose members may administer printers: the first
// existing group of cupsd's SystemGroup line (in serverRoot, /etc/cups or
// $CUPS_SERVERROOT when empty); "lpadmin" when none can be read.
QString SpoolerAdminGroup(const QString& serverRoot = {});

}  // namespace install
