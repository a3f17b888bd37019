#pragma once
// The small modal progress window of background work. The work runs on the
// UI thread from the window's one-shot timer, inside the window's own modal
// loop, so the rest of the program cannot be clicked meanwhile.
#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <functional>

namespace app {

using WorkProc = std::function<void()>;

class ProgressWindow : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kCloseResult = 8;

  explicit ProgressWindow(QWidget *owner);

  QLabel *operationLabel;  // what is being done
  QTimer *workTimer;       // starts the work once the window shows
  QFrame *border;
  WorkProc work;

  // Sets the text and repaints at once, as work procedures do.
  void SetOperation(const QString &text);

 protected:
  // There is no way to cancel the work: Esc and the window manager's close
  // are refused, and the window closes when the work has ended.
  void reject() override {}
  void closeEvent(QCloseEvent *e) override;

 private:
  bool workDone_ = false;
  QWidget *owner_ = nullptr;
  void RunWork();
  // Sizes the window so that the whole text shows.
  void FitToText();
};

}  // namespace app
