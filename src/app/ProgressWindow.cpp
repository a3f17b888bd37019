#include "ProgressWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <algorithm>

#include "util/DialogPlacement.h"
#include "util/SafeSlot.h"

namespace app {

ProgressWindow::ProgressWindow(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("ProcessingForm"));
  setFixedSize(277, 52);
  setModal(true);
  setAttribute(Qt::WA_DeleteOnClose, false);

  Shape1 = new QFrame(this);
  Shape1->setObjectName(QStringLiteral("Shape1"));
  Shape1->setGeometry(0, 0, 277, 52);
  Shape1->setStyleSheet(QStringLiteral(
      "QFrame#Shape1 { background: white; border: 1px solid black; }"));

  lblOperation = new QLabel(tr("Please wait...."), this);
  lblOperation->setObjectName(QStringLiteral("lblOperation"));
  lblOperation->setGeometry(0, 15, 277, 24);
  lblOperation->setAlignment(Qt::AlignCenter);
  QFont f(QStringLiteral("Tahoma"));
  f.setPixelSize(15);
  lblOperation->setFont(f);
  lblOperation->setStyleSheet(
      QStringLiteral("color: rgb(0,64,128); background: transparent;"));

  owner_ = owner;
  FitToText();

  Timer1 = new QTimer(this);
  Timer1->setInterval(100);
  connect(Timer1, &QTimer::timeout, this, &ProgressWindow::Timer1Timer);
  Timer1->start();
}

void ProgressWindow::SetOperation(const QString &text) {
  lblOperation->setText(text);
  FitToText();
  lblOperation->repaint();
  repaint();
}

void ProgressWindow::FitToText() {
  // The window keeps its size for short texts and grows for longer ones,
  // up to a width a screen holds; beyond that the text wraps onto more lines.
  constexpr int kWidth = 277, kHeight = 52, kMargin = 16, kMaxWidth = 640;
  const QFontMetrics metrics(lblOperation->font());
  const QString text = lblOperation->text();
  // A few pixels to spare: the advance is rounded, and a line exactly as wide
  // as its box may wrap.
  const int width = std::clamp(
      metrics.horizontalAdvance(text) + 2 * kMargin + 4, kWidth, kMaxWidth);
  const QRect needed =
      metrics.boundingRect(QRect(0, 0, width - 2 * kMargin, 1000),
                           Qt::AlignCenter | Qt::TextWordWrap, text);
  const int textHeight = std::max(24, needed.height());
  const int height = std::max(kHeight, textHeight + 28);
  lblOperation->setWordWrap(needed.height() > metrics.height());
  setFixedSize(width, height);
  Shape1->setGeometry(0, 0, width, height);
  lblOperation->setGeometry(kMargin, (height - textHeight) / 2,
                            width - 2 * kMargin, textHeight);
  util::CentreOver(this, owner_);
}

void ProgressWindow::Timer1Timer() {
  Timer1->stop();
  // Paint the window with its text before the work blocks the thread.
  QApplication::processEvents();
  util::RunGuarded([this] {
    if (FProc)
      FProc();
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

} // namespace app
