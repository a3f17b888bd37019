#include "install/SpoolerRefusal.h"

#include <QCoreApplication>

namespace install {

namespace {

// The context these texts have always been translated in.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(PrinterSetup)
};

}  // namespace

QString RefusalText(const install::spooler::Status& status) {
  if (status.unreachable) {
    return Tr::tr(
               "The print spooler is not running, or cannot be reached: %1\n"
               "Start the Print Spooler service and try again.")
        .arg(status.reason);
  }
  QString text = Tr::tr("The print spooler refused: %1").arg(status.reason);
  if (status.denied)
    text += Tr::tr("\nAdding printers needs an administrator's rights: start ruze3 as an administrator.");
  return text;
}

}  // namespace install
