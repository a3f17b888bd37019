/*
 * Builds the refusal text shown to the user: the system's own text for a spooler that does not
 * answer; otherwise the reason, plus the rights help when the refusal was for rights.
 */
#include "SpoolerRefusal.h"

#include "install/PrinterSetupTexts.h"

namespace install {

QString RefusalText(const install::spooler::Status& status) {
  if (status.unreachable) return SpoolerUnreachableText(status.reason);
  QString text = PrinterSetupTexts::tr("The print spooler refused: %1").arg(status.reason);
  if (status.denied) text += HowToGetTheRights();
  return text;
}

}  // namespace install
