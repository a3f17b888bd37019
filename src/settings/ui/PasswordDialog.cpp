/*
 * Builds the administrator's password prompt: a label, a masked line edit and an OK button in a
 * fixed-size column. Letters are turned to lower case as they are typed or pasted, Enter in the
 * edit clicks OK, and OK accepts the dialog. The dialog never compares the text with any code;
 * whoever opens it reads the password edit once it has closed.
 */
#include "settings/ui/PasswordDialog.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QValidator>

#include "util/SafeSlot.h"
#include "util/ui/DialogPlacement.h"

namespace settings {
namespace {

// Turns every letter to lower case as it is typed or pasted.
class LowerCaseValidator : public QValidator {
 public:
  using QValidator::QValidator;
  // Never rejects input: it lowers the text in place and always returns Acceptable, so "AbC" typed
  // or pasted ends up as "abc" in the edit.
  State validate(QString &input, int &) const override {
    input = input.toLower();
    return Acceptable;
  }
};

}  // namespace

PasswordDialog::PasswordDialog(QWidget *owner) : QDialog(owner, util::FixedDialogFlags()) {
  setObjectName(QStringLiteral("auth_pwd"));
  setWindowTitle(tr("管理员认证"));
  auto *column = new QVBoxLayout(this);
  // SetFixedSize pins the dialog to the layout's size hint, to go with the fixed-size window
  // flags.
  column->setSizeConstraint(QLayout::SetFixedSize);
  column->setContentsMargins(16, 16, 16, 12);
  column->setSpacing(10);

  prompt = new QLabel(tr("请输入管理员密码："), this);
  prompt->setObjectName(QStringLiteral("lbl1"));
  column->addWidget(prompt);

  password = new QLineEdit(this);
  password->setObjectName(QStringLiteral("medt_pwd"));
  password->setEchoMode(QLineEdit::Password);
  // The style decides the mask character; the prompt always shows '*'.
  password->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
  password->setValidator(new LowerCaseValidator(password));
  password->setAttribute(Qt::WA_InputMethodEnabled, false);
  password->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhPreferLowercase);
  password->setMinimumWidth(260);
  column->addWidget(password);

  auto *row = new QHBoxLayout();
  row->addStretch();
  okButton = new QPushButton(tr("确定(&O)"), this);
  okButton->setObjectName(QStringLiteral("btn_ok"));
  // Enter reaches OK through onPasswordEntered only, not also as the default.
  okButton->setAutoDefault(false);
  row->addWidget(okButton);
  column->addLayout(row);

  // OK accepts whatever was typed, so an accepted dialog says nothing about whether the text is
  // right.
  connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
  // Enter goes through onPasswordEntered, which clicks OK, so the keyboard and the mouse take one
  // path to accept.
  connect(password, &QLineEdit::returnPressed, this, util::Safe(this, &PasswordDialog::onPasswordEntered));
}

void PasswordDialog::onPasswordEntered() { okButton->click(); }

void PasswordDialog::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // Only non-spontaneous shows, such as the dialog being opened, move focus; a show coming from
  // the window system, like a restore, leaves focus where it was.
  if (!event->spontaneous()) util::RunGuarded([this] { password->setFocus(Qt::OtherFocusReason); });
}

}  // namespace settings
