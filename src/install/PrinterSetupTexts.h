#pragma once
// The context the install layer's texts have always been translated in,
// for the files that say them on either side of the spooler seam.
#include <QCoreApplication>

namespace install {

struct PrinterSetupTexts {
  Q_DECLARE_TR_FUNCTIONS(PrinterSetup)
};

}  // namespace install
