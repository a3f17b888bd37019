/*
 * A frameless, modal "please wait" window that runs FProc on the window's thread at the first tick
 * of a 100 ms timer and then closes itself with kCloseResult. The timer delay gives the window
 * time to appear before the work blocks the thread. Every close request is refused until that work
 * has finished.
 */
#include "ProcessForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>

#include "util/DialogPlacement.h"
#include "util/SafeSlot.h"

namespace app {

TProcessingForm::TProcessingForm(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("ProcessingForm"));
  setFixedSize(277, 52);
  setModal(true);
  // Closing must not delete the object; its owner keeps it.
  setAttribute(Qt::WA_DeleteOnClose, false);

  Shape1 = new QFrame(this);
  Shape1->setObjectName(QStringLiteral("Shape1"));
  Shape1->setGeometry(0, 0, 277, 52);
  Shape1->setStyleSheet(QStringLiteral("QFrame#Shape1 { background: white; border: 1px solid black; }"));

  lblOperation = new QLabel(tr("Please wait...."), this);
  lblOperation->setObjectName(QStringLiteral("lblOperation"));
  lblOperation->setGeometry(0, 15, 277, 24);
  lblOperation->setAlignment(Qt::AlignCenter);
  QFont f(QStringLiteral("Tahoma"));
  f.setPixelSize(15);
  lblOperation->setFont(f);
  lblOperation->setStyleSheet(QStringLiteral("color: rgb(0,64,128); background: transparent;"));

  SFunc::CentreOver(this, owner);

  Timer1 = new QTimer(this);
  // The timer is stopped at its first tick, so FProc runs exactly once.
  Timer1->setInterval(100);
  connect(Timer1, &QTimer::timeout, this, &TProcessingForm::Timer1Timer);
  Timer1->start();
}

void TProcessingForm::SetOperation(const QString& text) {
  lblOperation->setText(text);
  // repaint paints at once instead of scheduling a paint, so the new text shows even while FProc
  // keeps the event loop from running.
  lblOperation->repaint();
  repaint();
}

void TProcessingForm::Timer1Timer() {
  Timer1->stop();
  // Paint the window with its text before the work blocks the thread.
  QApplication::processEvents();
  SFunc::RunGuarded([this] {
    if (FProc) FProc();
  });
  // Set before done(): closeEvent refuses every close until this flag is true.
  workDone_ = true;
  done(kCloseResult);
}

void TProcessingForm::closeEvent(QCloseEvent* e) {
  // Window-manager closes are ignored while FProc runs, so the user cannot dismiss the window
  // halfway through the work.
  if (workDone_)
    QDialog::closeEvent(e);
  else
    e->ignore();
}

}  // namespace app
