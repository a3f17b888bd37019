#pragma once
// The administrator's password prompt in front of the advanced settings.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace settings {

class PasswordDialog : public QDialog {
  Q_OBJECT
 public:
  explicit PasswordDialog(QWidget *owner);

  QLabel *prompt;
  QLineEdit *password;  // masked with '*', letters turned to lower case, no
                        // input method
  QPushButton *okButton;

  // Enter in the password edit presses OK.
  void onPasswordEntered();

 protected:
  void showEvent(QShowEvent *event) override;
};

}  // namespace settings
