/*
 * Builds the parts the connection dialogs share: a centred label holding a drawn 360 by 120
 * picture, and a right-aligned row of OK and Close buttons in which Close rejects the dialog.
 */
#include "discovery/ui/DialogParts.h"

#include <QCoreApplication>

namespace discovery {

QLabel *PictureLabel(QWidget *parent, const char *name, Picture which) {
  auto *l = new QLabel(parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setPixmap(DrawIllustration(which, 360, 120));
  l->setAlignment(Qt::AlignCenter);
  return l;
}

QHBoxLayout *ButtonRow(QDialog *d, QPushButton *&ok, QPushButton *&close) {
  auto *row = new QHBoxLayout();
  // The stretch ahead of the buttons pushes them to the right edge.
  row->addStretch();
  ok = new QPushButton(QCoreApplication::translate("discovery::ConnectDialog", "OK(&O)"), d);
  ok->setObjectName(QStringLiteral("btn_ok"));
  ok->setDefault(true);
  ok->setAutoDefault(true);
  close = new QPushButton(QCoreApplication::translate("discovery::ConnectDialog", "Close(&C)"), d);
  close->setObjectName(QStringLiteral("btn2"));
  close->setAutoDefault(true);  // Enter on a focused Close closes
  row->addWidget(ok);
  row->addWidget(close);
  // Only Close is connected here; OK goes back through ok for the dialog to connect.
  QObject::connect(close, &QPushButton::clicked, d, &QDialog::reject);
  return row;
}

}  // namespace discovery
