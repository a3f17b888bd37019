#pragma once
// The tool's dialogs: fixed size, a close box, centred on the window they
// belong to. Header-only: only widget code includes it.
#include <QDialog>
#include <QPoint>

namespace SFunc {

inline Qt::WindowFlags FixedDialogFlags() {
  return Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}

inline void CentreOver(QWidget* dialog, QWidget* owner) {
  if (!owner) return;
  dialog->adjustSize();
  dialog->move(owner->frameGeometry().center() - QPoint(dialog->width() / 2, dialog->height() / 2));
}

}  // namespace SFunc
