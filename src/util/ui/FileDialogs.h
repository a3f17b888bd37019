#pragma once
// File dialogs that do not hold up their window: the dialog opens over it
// and the choice comes back to a function when the user makes it.
// Header-only: only widget code includes it.
#include <QFileDialog>
#include <QObject>
#include <functional>

#include "util/SafeSlot.h"

namespace util {

// Opens dialog (set up by the caller: its owner, title, filter and accept
// mode) and returns at once. picked gets the file chosen, and is not called
// when the user cancels. An open dialog asks for a file that exists.
inline void OpenFileDialog(QFileDialog *dialog, std::function<void(const QString &)> picked) {
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  if (dialog->acceptMode() == QFileDialog::AcceptOpen) dialog->setFileMode(QFileDialog::ExistingFile);
  QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [picked = std::move(picked)](const QString &path) {
    if (!path.isEmpty()) RunGuarded([&] { picked(path); });
  });
  dialog->open();
}

}  // namespace util
