#include "ProgressWindow.h"

#include <QApplication>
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

  owner_ = owner;
  FitToText();

  workTimer = new QTimer(this);
  workTimer->setInterval(100);
  connect(workTimer, &QTimer::timeout, this, &ProgressWindow::RunWork);
  workTimer->start();
}

void ProgressWindow::SetOperation(const QString &text) {
  operationLabel->setText(text);
  FitToText();
  operationLabel->repaint();
  repaint();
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
  const int height = std::max(kHeight, textHeight + 28);
  operationLabel->setWordWrap(needed.height() > metrics.height());
  setFixedSize(width, height);
  border->setGeometry(0, 0, width, height);
  operationLabel->setGeometry(kMargin, (height - textHeight) / 2, width - 2 * kMargin, textHeight);
  util::CentreOver(this, owner_);
}

void ProgressWindow::RunWork() {
  workTimer->stop();
  // Paint the window with its text before the work blocks the thread.
  QApplication::processEvents();
  util::RunGuarded([this] {
    if (work) work();
  });
  workDone_ = true;
  done(kCloseResult);
}

void ProgressWindow::closeEvent(QCloseEvent *e) {
  if (workDone_)
    QDialog::closeEvent(e);
  else
    e->ignore();
}

}  // namespace app
