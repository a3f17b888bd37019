#include "MessageBoxPresenter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace app {

int MessageBoxPresenter::Show(int kind, const QString& caption, const QString& text) {
  QMessageBox box(QApplication::activeWindow());
  box.setObjectName(QStringLiteral("MSGDLG"));
  box.setWindowTitle(caption);
  box.setText(text);
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  bool withCancel = false;
  bool cancelIsDefault = false;
  switch (kind) {
    case SFunc::kMsgPlain: break;
    case SFunc::kMsgInfo: icon = QMessageBox::Information; break;
    case SFunc::kMsgConfirm: icon = QMessageBox::Question; withCancel = true; cancelIsDefault = true; break;
    case SFunc::kMsgWarning: icon = QMessageBox::Warning; break;
    case SFunc::kMsgError: icon = QMessageBox::Critical; break;
    case SFunc::kMsgErrorCancel: icon = QMessageBox::Critical; withCancel = true; break;
    default: return -1;
  }
  box.setIcon(icon);
  QPushButton* ok = box.addButton(QMessageBox::Ok);
  QPushButton* cancel = withCancel ? box.addButton(QMessageBox::Cancel) : nullptr;
  box.setDefaultButton(cancelIsDefault ? cancel : ok);
  box.setEscapeButton(cancel ? cancel : ok);
  box.exec();
  return box.clickedButton() == ok ? SFunc::kMsgResultOk : SFunc::kMsgResultCancel;
}

}  // namespace app
