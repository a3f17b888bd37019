#include "MessageBoxPresenter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace app {

int MessageBoxPresenter::Show(int kind, const QString &caption, const QString &text) {
  QMessageBox box(QApplication::activeWindow());
  box.setObjectName(QStringLiteral("MSGDLG"));
  box.setWindowTitle(caption);
  box.setText(text);
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  bool withCancel = false;
  bool cancelIsDefault = false;
  switch (kind) {
    case util::kMsgPlain:
      break;
    case util::kMsgInfo:
      icon = QMessageBox::Information;
      break;
    case util::kMsgConfirm:
      icon = QMessageBox::Question;
      withCancel = true;
      cancelIsDefault = true;
      break;
    case util::kMsgWarning:
      icon = QMessageBox::Warning;
      break;
    case util::kMsgError:
      icon = QMessageBox::Critical;
      break;
    case util::kMsgErrorCancel:
      icon = QMessageBox::Critical;
      withCancel = true;
      break;
    default:
      return -1;
  }
  box.setIcon(icon);
  QPushButton *ok = box.addButton(QMessageBox::Ok);
  QPushButton *cancel = withCancel ? box.addButton(QMessageBox::Cancel) : nullptr;
  box.setDefaultButton(cancelIsDefault ? cancel : ok);
  box.setEscapeButton(cancel ? cancel : ok);
  box.exec();
  return box.clickedButton() == ok ? util::kMsgResultOk : util::kMsgResultCancel;
}

}  // namespace app
