#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "ModalDriver.h"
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
  const int result = util::MSGDLG(kind, QString(), QStringLiteral("text"));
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
