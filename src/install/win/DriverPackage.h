#pragma once
// Printer drivers put into the spooler: one model of an INF file (through
// the driver store, as Windows' own printer set-up does), or one the store
// already holds.
#include <QString>

#include "install/Spooler.h"

namespace install::win {

// Stages infFile in the driver store (UploadPrinterDriverPackage) and
// installs its driver named model (InstallPrinterDriverFromPackage); with
// infFile empty, the store's own driver of that name. The system's reason
// when it cannot.
install::spooler::Status InstallDriverFromPackage(const QString& infFile, const QString& model);

// Whether the spooler has a driver of that name installed.
bool DriverInstalled(const QString& name);

}  // namespace install::win
