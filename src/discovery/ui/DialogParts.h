#pragma once
// The parts the connection dialogs share: a picture of the link and the
// OK and Close buttons.
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "discovery/ui/Illustration.h"

namespace discovery {

QLabel *PictureLabel(QWidget *parent, const char *name, Picture which);

// OK (the default button) and Close (rejects the dialog), right-aligned.
QHBoxLayout *ButtonRow(QDialog *d, QPushButton *&ok, QPushButton *&close);

}  // namespace discovery
