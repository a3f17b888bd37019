#include "MessageBoxPresenter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "util/SafeSlot.h"

namespace app {

MessageBoxPresenter::~MessageBoxPresenter() {
  // A box still up belongs to the window under it; its answer goes nowhere.
  if (shown_) {
    shown_->disconnect(this);
    delete shown_.data();
  }
}

void MessageBoxPresenter::Show(int kind, const QString &caption, const QString &text, util::MsgAnswered answered) {
  waiting_.push_back({kind, caption, text, std::move(answered)});
  if (!shown_) ShowNext();
}

void MessageBoxPresenter::ShowNext() {
  if (waiting_.empty()) return;
  Box next = std::move(waiting_.front());
  waiting_.pop_front();

  auto *box = new QMessageBox(QApplication::activeWindow());
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setObjectName(QStringLiteral("MSGDLG"));
  box->setWindowTitle(next.caption);
  box->setText(next.text);
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  bool withCancel = false;
  bool cancelIsDefault = false;
  switch (next.kind) {
    case util::kMsgInfo:
      icon = QMessageBox::Information;
      break;
    case util::kMsgConfirm:
      icon = QMessageBox::Question;
      withCancel = true;
      cancelIsDefault = true;
      break;
    case util::kMsgWarning:
      icon = QMessageBox::Warning;
      break;
    case util::kMsgError:
      icon = QMessageBox::Critical;
      break;
    case util::kMsgErrorCancel:
      icon = QMessageBox::Critical;
      withCancel = true;
      break;
    default:
      break;
  }
  box->setIcon(icon);
  QPushButton *ok = box->addButton(QMessageBox::Ok);
  QPushButton *cancel = withCancel ? box->addButton(QMessageBox::Cancel) : nullptr;
  box->setDefaultButton(cancelIsDefault ? cancel : ok);
  box->setEscapeButton(cancel ? cancel : ok);
  // Over its window only when there is one; otherwise over the whole program.
  box->setWindowModality(box->parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
  connect(box, &QDialog::finished, this, [this, box, ok, answered = std::move(next.answered)] {
    const int result = box->clickedButton() == ok ? util::kMsgResultOk : util::kMsgResultCancel;
    shown_ = nullptr;
    if (answered) util::RunGuarded([&] { answered(result); });
    // The answer may have raised boxes of its own; they come after the ones
    // already waiting.
    if (!shown_) ShowNext();
  });
  // A box that goes with its window, unanswered, must not hold up the rest.
  connect(box, &QObject::destroyed, this, [this] {
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (!shown_) ShowNext();
        },
        Qt::QueuedConnection);
  });
  shown_ = box;
  box->show();
}

}  // namespace app
