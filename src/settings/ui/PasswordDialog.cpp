#include "settings/ui/PasswordDialog.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QValidator>

#include "util/DialogPlacement.h"
#include "util/SafeSlot.h"

namespace settings {
namespace {

// Turns every letter to lower case as it is typed or pasted.
class LowerCaseValidator : public QValidator {
public:
  using QValidator::QValidator;
  State validate(QString &input, int &) const override {
    input = input.toLower();
    return Acceptable;
  }
};

} // namespace

PasswordDialog::PasswordDialog(QWidget *owner)
    : QDialog(owner, util::FixedDialogFlags()) {
  setObjectName(QStringLiteral("auth_pwd"));
  setWindowTitle(tr("管理员认证"));
  auto *column = new QVBoxLayout(this);
  column->setSizeConstraint(QLayout::SetFixedSize);
  column->setContentsMargins(16, 16, 16, 12);
  column->setSpacing(10);

  lbl1 = new QLabel(tr("请输入管理员密码："), this);
  lbl1->setObjectName(QStringLiteral("lbl1"));
  column->addWidget(lbl1);

  medt_pwd = new QLineEdit(this);
  medt_pwd->setObjectName(QStringLiteral("medt_pwd"));
  medt_pwd->setEchoMode(QLineEdit::Password);
  // The style decides the mask character; the prompt always shows '*'.
  medt_pwd->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
  medt_pwd->setValidator(new LowerCaseValidator(medt_pwd));
  medt_pwd->setAttribute(Qt::WA_InputMethodEnabled, false);
  medt_pwd->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                                Qt::ImhPreferLowercase);
  medt_pwd->setMinimumWidth(260);
  column->addWidget(medt_pwd);

  auto *row = new QHBoxLayout();
  row->addStretch();
  btn_ok = new QPushButton(tr("确定(&O)"), this);
  btn_ok->setObjectName(QStringLiteral("btn_ok"));
  // Enter reaches OK through medt_pwdKeyDown only, not also as the default.
  btn_ok->setAutoDefault(false);
  row->addWidget(btn_ok);
  column->addLayout(row);

  connect(btn_ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(medt_pwd, &QLineEdit::returnPressed, this,
          util::Safe(this, &PasswordDialog::medt_pwdKeyDown));
}

void PasswordDialog::FormShow() { medt_pwd->setFocus(Qt::OtherFocusReason); }

void PasswordDialog::medt_pwdKeyDown() { btn_ok->click(); }

void PasswordDialog::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  if (!event->spontaneous())
    util::RunGuarded([this] { FormShow(); });
}

} // namespace settings
