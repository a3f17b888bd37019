#include "ProgressWindow.h"

#include <QCloseEvent>
#include <QFrame>
#include <algorithm>

#include "util/SafeSlot.h"
#include "util/ui/DialogPlacement.h"

namespace app {

ProgressWindow::ProgressWindow(QWidget *owner) : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("ProcessingForm"));
  setFixedSize(277, 52);
  setModal(true);
  setAttribute(Qt::WA_DeleteOnClose, false);

  border = new QFrame(this);
  border->setObjectName(QStringLiteral("Shape1"));
  border->setGeometry(0, 0, 277, 52);
  border->setStyleSheet(QStringLiteral("QFrame#Shape1 { background: white; border: 1px solid black; }"));

  operationLabel = new QLabel(tr("Please wait...."), this);
  operationLabel->setObjectName(QStringLiteral("lblOperation"));
  operationLabel->setGeometry(0, 15, 277, 24);
  operationLabel->setAlignment(Qt::AlignCenter);
  QFont f(QStringLiteral("Tahoma"));
  f.setPixelSize(15);
  operationLabel->setFont(f);
  operationLabel->setStyleSheet(QStringLiteral("color: rgb(0,64,128); background: transparent;"));

  cancelButton = new QPushButton(tr("Cancel"), this);
  cancelButton->setObjectName(QStringLiteral("btnCancel"));
  cancelButton->hide();
  connect(cancelButton, &QPushButton::clicked, this, [this] { OnCancelClicked(); });

  owner_ = owner;
  // Kept centred over the window it belongs to when that one moves.
  if (owner_) owner_->installEventFilter(this);
  FitToText();
}

ProgressWindow::~ProgressWindow() {
  if (owner_) owner_->removeEventFilter(this);
}

void ProgressWindow::ShowForRequest() {
  setModal(false);
  setWindowModality(Qt::WindowModal);
  cancelButton->show();
  FitToText();
  show();
}

void ProgressWindow::Finish() {
  ended_ = true;
  close();
  deleteLater();
}

void ProgressWindow::OnCancelClicked() {
  cancelButton->setEnabled(false);
  SetOperation(tr("Cancelling..."));
  Q_EMIT cancelClicked();
}

void ProgressWindow::reject() {
  if (cancelButton->isEnabled()) OnCancelClicked();
}

bool ProgressWindow::eventFilter(QObject *watched, QEvent *e) {
  if (watched == owner_ && (e->type() == QEvent::Move || e->type() == QEvent::Resize)) util::CentreOver(this, owner_);
  return QDialog::eventFilter(watched, e);
}

void ProgressWindow::SetOperation(const QString &text) {
  operationLabel->setText(text);
  FitToText();
}

void ProgressWindow::FitToText() {
  // The window keeps its size for short texts and grows for longer ones,
  // up to a width a screen holds; beyond that the text wraps onto more lines.
  constexpr int kWidth = 277, kHeight = 52, kMargin = 16, kMaxWidth = 640;
  const QFontMetrics metrics(operationLabel->font());
  const QString text = operationLabel->text();
  // A few pixels to spare: the advance is rounded, and a line exactly as wide
  // as its box may wrap.
  const int width = std::clamp(metrics.horizontalAdvance(text) + 2 * kMargin + 4, kWidth, kMaxWidth);
  const QRect needed =
      metrics.boundingRect(QRect(0, 0, width - 2 * kMargin, 1000), Qt::AlignCenter | Qt::TextWordWrap, text);
  const int textHeight = std::max(24, needed.height());
  const int textBoxHeight = std::max(kHeight, textHeight + 28);
  // Cancel sits below the text, right-aligned, when the window has it.
  const int buttonRow = cancelButton->isVisibleTo(this) ? cancelButton->sizeHint().height() + 10 : 0;
  const int height = textBoxHeight + buttonRow;
  operationLabel->setWordWrap(needed.height() > metrics.height());
  setFixedSize(width, height);
  border->setGeometry(0, 0, width, height);
  operationLabel->setGeometry(kMargin, (textBoxHeight - textHeight) / 2, width - 2 * kMargin, textHeight);
  if (buttonRow) {
    const QSize button = cancelButton->sizeHint();
    cancelButton->setGeometry(width - kMargin - button.width(), textBoxHeight - 4, button.width(), button.height());
  }
  util::CentreOver(this, owner_);
}

void ProgressWindow::closeEvent(QCloseEvent *e) {
  if (ended_)
    QDialog::closeEvent(e);
  else
    e->ignore();
}

}  // namespace app
