#pragma once
// The small progress window of a request to a box: modal to the window it
// belongs to and kept centred over it when that window moves, with Cancel,
// which ends the request. It closes when the request has ended.
//
// The set-up wizard still runs its steps the older way: work given to
// `work` runs from the window's one-shot timer inside exec(), without
// Cancel.
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace app {

using WorkProc = std::function<void()>;

class ProgressWindow : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kCloseResult = 8;

  explicit ProgressWindow(QWidget *owner);
  ~ProgressWindow() override;

  QLabel *operationLabel;  // what is being done
  QPushButton *cancelButton;
  QTimer *workTimer;  // starts the wizard's work once the window shows
  QFrame *border;
  WorkProc work;

  // Shows the window for a request: modal to its owner, with Cancel; the
  // work timer stays off.
  void ShowForRequest();
  // The request has ended: the window closes and goes.
  void Finish();
  // Sets the text and repaints at once, as work procedures do.
  void SetOperation(const QString &text);

 Q_SIGNALS:
  // Cancel was clicked (or Esc pressed): the request is being ended.
  void cancelClicked();

 protected:
  // Esc cancels a request; the wizard's work cannot be cancelled. The
  // window manager's close is refused until the work has ended.
  void reject() override;
  void closeEvent(QCloseEvent *e) override;
  bool eventFilter(QObject *watched, QEvent *e) override;

 private:
  bool workDone_ = false;
  bool forRequest_ = false;
  QWidget *owner_ = nullptr;
  void RunWork();
  void OnCancelClicked();
  // Sizes the window so that the whole text shows.
  void FitToText();
};

}  // namespace app
