/*
 * Builds the fixed-size dialog, centred over its owner, that asks for the print server's IP
 * address: a picture, a prompt, the line edit and the button row.
 */
#include "discovery/ui/AddressDialog.h"

#include <QVBoxLayout>

#include "discovery/ui/DialogParts.h"
#include "util/ui/DialogPlacement.h"

namespace discovery {

AddressDialog::AddressDialog(QWidget *owner) : QDialog(owner, util::FixedDialogFlags()) {
  setObjectName(QStringLiteral("Device_IP"));
  setWindowTitle(tr("Connect using IP address"));
  auto *column = new QVBoxLayout(this);
  column->addWidget(PictureLabel(this, "img2", Picture::Network));
  auto *lbl2 = new QLabel(tr("Please enter the IP address of \r\nthe print server:"), this);
  lbl2->setObjectName(QStringLiteral("lbl2"));
  column->addWidget(lbl2);
  addressEdit = new QLineEdit(this);
  addressEdit->setObjectName(QStringLiteral("edt_ip"));
  column->addWidget(addressEdit);
  column->addLayout(ButtonRow(this, okButton, cancelButton));
  // Only OK is connected here, and only to accept; nothing checks the text, which stays in
  // addressEdit.
  connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
  setFixedSize(400, 260);
  util::CentreOver(this, owner);
}

}  // namespace discovery
