#pragma once
// The driver catalogue of one INF file read by Windows' own set-up library
// instead of our reader (Windows only): the same rules for what a printer
// model is, so that the two readers can be held against each other.
#include <QString>

#include "install/PrinterCatalogue.h"

namespace install {

// As LoadDriverFile, through SetupOpenInfFile and its line calls.
bool LoadDriverFileThroughSetupApi(const QString &filename, ModelList &list, InfError *error = nullptr);

}  // namespace install
