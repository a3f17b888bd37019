#pragma once
// Why the spooler said no, in words for the user: its own reason, and for a
// want of rights the group that grants them.
#include <QString>

#include "install/Spooler.h"

namespace install {

// The spooler's reason; for a want of rights how to join the group that has
// them; for a spooler that does not answer how to start it.
QString RefusalText(const install::spooler::Status& status);
// The group whose members may administer printers: the first existing group
// of cupsd's SystemGroup line (in serverRoot, /etc/cups or $CUPS_SERVERROOT
// when empty); "lpadmin" when none can be read.
QString SpoolerAdminGroup(const QString& serverRoot = {});

}  // namespace install
