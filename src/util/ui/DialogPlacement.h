#pragma once
// The tool's dialogs: fixed size, a close box, centred on the window they
// belong to. Header-only: only widget code includes it.
#include <QDialog>
#include <QPoint>
#include <QScreen>

namespace util {

inline Qt::WindowFlags FixedDialogFlags() {
  return Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}

inline void CentreOver(QWidget *dialog, QWidget *owner) {
  if (!owner) return;
  dialog->adjustSize();
  dialog->move(owner->frameGeometry().center() - QPoint(dialog->width() / 2, dialog->height() / 2));
}

// Centred on the screen the window is on (the primary one before it is shown).
inline void CentreOnScreen(QWidget *window) {
  const QScreen *screen = window->screen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}

}  // namespace util
