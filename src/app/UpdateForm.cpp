/*
 * Builds the fixed-size firmware update dialog with its title, hidden, and with no controls.
 */
#include "UpdateForm.h"

namespace app {

Tupdate_form::Tupdate_form(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("update_form"));
  setWindowTitle(tr("固件更新"));
  setFixedSize(517, 189);
  hide();
}

}  // namespace app
