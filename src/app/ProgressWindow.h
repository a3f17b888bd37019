#pragma once
// The small progress window of a request to a box: modal to the window it
// belongs to and kept centred over it when that window moves, with Cancel,
// which ends the request. It closes when the request has ended.
#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace app {

class ProgressWindow : public QDialog {
  Q_OBJECT
 public:
  explicit ProgressWindow(QWidget *owner);
  ~ProgressWindow() override;

  QLabel *operationLabel;  // what is being done
  QPushButton *cancelButton;
  QFrame *border;

  // Shows the window: modal to its owner, with Cancel.
  void ShowForRequest();
  // The request has ended: the window closes and goes.
  void Finish();
  // Sets the text (what the request does now).
  void SetOperation(const QString &text);

 Q_SIGNALS:
  // Cancel was clicked (or Esc pressed): the request is being ended.
  void cancelClicked();

 protected:
  // Esc cancels the request. The window manager's close is refused until
  // the request has ended.
  void reject() override;
  void closeEvent(QCloseEvent *e) override;
  bool eventFilter(QObject *watched, QEvent *e) override;

 private:
  bool ended_ = false;
  QWidget *owner_ = nullptr;
  void OnCancelClicked();
  // Sizes the window so that the whole text shows.
  void FitToText();
};

}  // namespace app
