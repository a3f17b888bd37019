#pragma once
// Both administrator dialogs: fixed size, a close box, centred on the main
// window.
#include <QDialog>
#include <QPoint>

namespace settings {

inline Qt::WindowFlags FixedDialogFlags() {
  return Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}

inline void CentreOver(QDialog* dialog, QWidget* owner) {
  if (!owner) return;
  dialog->adjustSize();
  dialog->move(owner->frameGeometry().center() - QPoint(dialog->width() / 2, dialog->height() / 2));
}

}  // namespace settings
