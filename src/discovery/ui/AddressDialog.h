#pragma once
// The enter-IP dialog of the printer set-up wizard: only collects the text.
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

namespace discovery {

class AddressDialog : public QDialog {
  Q_OBJECT
 public:
  explicit AddressDialog(QWidget *owner);
  QLineEdit *addressEdit;
  QPushButton *okButton;
  QPushButton *cancelButton;
};

}  // namespace discovery
