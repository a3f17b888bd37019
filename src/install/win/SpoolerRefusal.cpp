/*
 * Texts shown when the Windows spooler cannot be reached or refuses a caller without administrator
 * rights.
 */
#include "install/SpoolerRefusal.h"

#include "install/PrinterSetupTexts.h"

namespace install {

QString SpoolerUnreachableText(const QString& reason) {
  return PrinterSetupTexts::tr(
             "The print spooler is not running, or cannot be reached: %1\n"
             "Start the Print Spooler service and try again.")
      .arg(reason);
}

// The leading line break lets this text follow another one on a new line.
QString HowToGetTheRights() {
  return PrinterSetupTexts::tr("\nAdding printers needs an administrator's rights: start ruze3 as an administrator.");
}

}  // namespace install
