#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "ModalDriver.h"
#include "WaitUntil.h"
#include "app/MessageBoxPresenter.h"
#include "util/MsgDlg.h"

namespace {

struct Seen {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QString title;
  int buttons = 0;
  QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Shows one real box of the kind, looks at it, answers it with a key.
int ShowAndAnswer(int kind, Qt::Key key, Seen &seen) {
  app::MessageBoxPresenter presenter;
  util::MessagePresenter *previous = util::SetMessagePresenter(&presenter);
  testsupport::ModalDriver modal;
  modal.Expect<QMessageBox>([&](QMessageBox *box) {
    seen.icon = box->icon();
    seen.title = box->windowTitle();
    seen.buttons = int(box->buttons().size());
    seen.defaultButton = box->standardButton(box->defaultButton());
    QTest::keyClick(box, key);
  });
  int result = 0;
  util::MSGDLG(kind, QString(), QStringLiteral("text"), [&](int r) { result = r; });
  EXPECT_TRUE(testsupport::WaitUntil([&] { return result != 0; }, std::chrono::seconds(10)));
  util::SetMessagePresenter(previous);
  EXPECT_EQ(modal.handled(), 1);
  return result;
}

}  // namespace

TEST(MessageBoxPresenter, KindsShowTheirIconButtonsAndDefault) {
  const struct {
    int kind;
    QMessageBox::Icon icon;
    int buttons;
    QMessageBox::StandardButton defaultButton;
    Qt::Key key;
    int result;
  } cases[] = {
      {0, QMessageBox::NoIcon, 1, QMessageBox::Ok, Qt::Key_Return, 1},
      {1, QMessageBox::Information, 1, QMessageBox::Ok, Qt::Key_Return, 1},
      {2, QMessageBox::Question, 2, QMessageBox::Cancel, Qt::Key_Return, 2},  // Enter picks Cancel
      {2, QMessageBox::Question, 2, QMessageBox::Cancel, Qt::Key_Escape, 2},
      {3, QMessageBox::Warning, 1, QMessageBox::Ok, Qt::Key_Escape, 1},
      {4, QMessageBox::Critical, 1, QMessageBox::Ok, Qt::Key_Return, 1},
      {5, QMessageBox::Critical, 2, QMessageBox::Ok, Qt::Key_Return, 1},
      {5, QMessageBox::Critical, 2, QMessageBox::Ok, Qt::Key_Escape, 2},
  };
  for (const auto &c : cases) {
    Seen seen;
    EXPECT_EQ(ShowAndAnswer(c.kind, c.key, seen), c.result) << "kind " << c.kind;
    EXPECT_EQ(seen.icon, c.icon) << "kind " << c.kind;
    EXPECT_EQ(seen.buttons, c.buttons) << "kind " << c.kind;
    EXPECT_EQ(seen.defaultButton, c.defaultButton) << "kind " << c.kind;
    EXPECT_EQ(seen.title, QStringLiteral("DaviridUzaved uvirar ovod"));
  }
}

// Nobody waits for a box: the call returns while it is up. Boxes raised
// together come one at a time, in their order, and an answer may raise
// another, which comes after those already waiting.
TEST(MessageBoxPresenter, BoxesComeOneAtATimeInTheirOrderAndNobodyWaits) {
  app::MessageBoxPresenter presenter;
  util::MessagePresenter *previous = util::SetMessagePresenter(&presenter);
  QStringList seen;
  util::MSGDLG(util::kMsgConfirm, QString(), QStringLiteral("first"), [&](int r) {
    seen << QStringLiteral("answered %1").arg(r);
    util::MSGDLG(util::kMsgInfo, QString(), QStringLiteral("raised by the answer"));
  });
  util::MSGDLG(util::kMsgWarning, QString(), QStringLiteral("second"));
  EXPECT_EQ(presenter.Waiting(), 2);  // both raised, the first one shown
  for (int i = 0; i < 3; ++i) {
    QPointer<QMessageBox> box;
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] {
          box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
          return box && box->isVisible() && !seen.contains(box->text());
        },
        std::chrono::seconds(10)));
    seen << box->text();
    box->button(QMessageBox::Ok)->click();
  }
  EXPECT_EQ(presenter.Waiting(), 0);
  EXPECT_EQ(seen.join(QLatin1Char('|')), QStringLiteral("first|answered 1|second|raised by the answer"));
  util::SetMessagePresenter(previous);
}

// A box raised while a progress window or a dialog is active outlives it:
// that window may close the moment its work has ended, and the box is
// still there to be read and answered.
TEST(MessageBoxPresenter, ABoxOutlivesTheWindowThatWasActiveWhenItCame) {
  app::MessageBoxPresenter presenter;
  util::MessagePresenter *previous = util::SetMessagePresenter(&presenter);
  QWidget window;
  window.show();
  auto *progress = new QDialog(&window);
  progress->show();
  QApplication::setActiveWindow(progress);
  ASSERT_EQ(QApplication::activeWindow(), progress);
  int answer = 0;
  util::MSGDLG(util::kMsgInfo, QString(), QStringLiteral("read me"), [&](int r) { answer = r; });
  delete progress;
  QPointer<QMessageBox> box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text(), QStringLiteral("read me"));
  EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
  box->button(QMessageBox::Ok)->click();
  EXPECT_TRUE(testsupport::WaitUntil([&] { return answer == util::kMsgResultOk; }, std::chrono::seconds(10)));
  util::SetMessagePresenter(previous);
}
