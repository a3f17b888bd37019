#pragma once
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <deque>

#include "util/MsgDlg.h"

namespace app {

// Shows message boxes with the icon, buttons and default button of each
// kind, over the program's window, modal to the whole program as long as
// they are up. The boxes come one at a time, in the order they were raised,
// so notices read in their order and never pile up; nobody waits for one.
class MessageBoxPresenter : public QObject, public util::MessagePresenter {
  Q_OBJECT
 public:
  explicit MessageBoxPresenter(QObject *parent = nullptr) : QObject(parent) {}
  ~MessageBoxPresenter() override;

  void Show(int kind, const QString &caption, const QString &text, util::MsgAnswered answered) override;
  // Boxes raised and not yet answered, the one shown included.
  int Waiting() const { return int(waiting_.size()) + (shown_ ? 1 : 0); }

 private:
  struct Box {
    int kind;
    QString caption;
    QString text;
    util::MsgAnswered answered;
  };
  void ShowNext();

  std::deque<Box> waiting_;
  QPointer<QMessageBox> shown_;
};

}  // namespace app
