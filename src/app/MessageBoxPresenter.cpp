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

  // Over the program's outermost window, not the one active now: a progress
  // window or a dialog that closes next would take the box with it unread.
  QWidget *over = QApplication::activeWindow();
  while (over && over->parentWidget()) over = over->parentWidget()->window();
  auto *box = new QMessageBox(over);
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
  // Nothing else takes input while a box is up, as long as it waits for an
  // answer: no second click can raise the same question again.
  box->setWindowModality(Qt::ApplicationModal);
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
