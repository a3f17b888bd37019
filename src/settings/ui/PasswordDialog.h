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

  QLabel *lbl1;
  QLineEdit *medt_pwd; // masked with '*', letters turned to lower case, no
                       // input method
  QPushButton *btn_ok;

  void FormShow();
  // Enter in the password edit presses OK.
  void medt_pwdKeyDown();

protected:
  void showEvent(QShowEvent *event) override;
};

} // namespace settings
