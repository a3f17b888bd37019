// Every window can be used without a mouse: Tab reaches every control, in
// the order the window reads; the mnemonics the captions show are unique;
// Enter presses a dialog's default button and Esc its cancel.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <map>

#include "AllWindows.h"
#include "MessageRecorder.h"
#include "QStringPrint.h"
#include "app/ClickPanel.h"

namespace {

QString Describe(const QWidget *w) {
  return QStringLiteral("%1 (%2)").arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()));
}

bool Reachable(const QWidget *w, const QWidget *window) {
  return w->isVisibleTo(window) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

// The widgets Tab visits from the window's start, in order.
std::vector<QWidget *> TabChain(QWidget *window) {
  std::vector<QWidget *> chain;
  for (QWidget *w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain())
    if (w->window() == window && !w->focusProxy() && Reachable(w, window)) chain.push_back(w);
  return chain;
}

// What a user works with; parts of a composite control (an editable combo
// box's own line edit) are reached through the control itself.
bool IsControl(const QWidget *w) {
  const QWidget *parent = w->parentWidget();
  if (qobject_cast<const QComboBox *>(parent) || qobject_cast<const QAbstractItemView *>(parent)) return false;
  return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w) ||
         qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractItemView *>(w) ||
         qobject_cast<const app::ClickPanel *>(w);
}

void ExpectKeyboardReachable(QWidget *window, const QString &state) {
  const std::vector<QWidget *> chain = TabChain(window);
  for (QWidget *w : window->findChildren<QWidget *>())
    if (IsControl(w) && w->isVisibleTo(window) && w->isEnabled()) {
      EXPECT_NE(std::find(chain.begin(), chain.end(), w), chain.end())
          << state << ": Tab never reaches " << Describe(w);
    }
  // Within one panel, Tab never goes back up a row, nor left within a row.
  for (size_t i = 1; i < chain.size(); ++i) {
    const QWidget *a = chain[i - 1];
    const QWidget *b = chain[i];
    if (a->parentWidget() != b->parentWidget()) continue;
    const bool sameRow = std::abs(a->y() - b->y()) <= 10;
    EXPECT_TRUE(sameRow ? b->x() > a->x() : b->y() > a->y())
        << state << ": Tab goes from " << Describe(a) << " back to " << Describe(b);
  }
  // A mnemonic that two captions share reaches only one of them.
  std::map<QString, QString> seen;
  for (QWidget *w : window->findChildren<QWidget *>()) {
    if (!w->isVisibleTo(window)) continue;
    QString text;
    if (auto *b = qobject_cast<QAbstractButton *>(w)) text = b->text();
    if (auto *l = qobject_cast<QLabel *>(w)) {
      text = l->text();
      if (!QKeySequence::mnemonic(text).isEmpty()) {
        EXPECT_NE(l->buddy(), nullptr) << state << ": the mnemonic of " << text << " leads nowhere";
      }
    }
    const QString key = QKeySequence::mnemonic(text).toString();
    if (key.isEmpty()) continue;
    EXPECT_EQ(seen.count(key), 0u) << state << ": " << key << " is both " << seen[key] << " and " << text;
    seen[key] = text;
  }
}

TEST(Keyboard, TabReachesEveryControlInReadingOrder) {
  testsupport::MessageRecorder rec;
  testsupport::AllWindows windows;
  for (QWidget *w : windows.Interactive()) {
    w->show();
    if (w == &windows.wizard) continue;
    ExpectKeyboardReachable(w, w->objectName());
  }
  // The wizard, page by page; the connection dialog with its network page.
  for (int page = 0; page < windows.wizard.pages->count(); ++page) {
    windows.wizard.pages->setCurrentIndex(page);
    ExpectKeyboardReachable(&windows.wizard, QStringLiteral("wizard page %1").arg(page + 1));
  }
  windows.connect.methods->setCurrentIndex(1);
  ExpectKeyboardReachable(&windows.connect, QStringLiteral("network page"));
}

TEST(Keyboard, PageButtonsOfTheMainWindowTakeSpaceAndEnter) {
  testsupport::AllWindows windows;
  app::MainWindow &w = windows.main;
  w.show();
  auto *eth = w.findChild<app::ClickPanel *>(QStringLiteral("pnl_eth"));
  auto *wifi = w.findChild<app::ClickPanel *>(QStringLiteral("pnl_wifi"));
  ASSERT_TRUE(eth && wifi);
  QTest::keyClick(eth, Qt::Key_Space);
  EXPECT_EQ(w.ActivePageButton(), app::PageButton::Eth);
  QTest::keyClick(wifi, Qt::Key_Return);
  EXPECT_EQ(w.ActivePageButton(), app::PageButton::Wifi);
  QTest::keyClick(eth, Qt::Key_A);  // other keys do nothing
  EXPECT_EQ(w.ActivePageButton(), app::PageButton::Wifi);
}

TEST(Keyboard, EnterPressesTheDefaultAndEscCancels) {
  testsupport::MessageRecorder rec;
  testsupport::AllWindows windows;

  // Connection dialog: Enter in the address field connects, Esc closes.
  windows.connect.show();
  windows.connect.methods->setCurrentIndex(1);
  windows.connect.addressBox->setEditText(QStringLiteral("192.0.2.7"));
  QSignalSpy accepted(&windows.connect, &QDialog::accepted);
  QTest::keyClick(windows.connect.addressBox->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(accepted.count(), 1);
  windows.connect.show();
  QSignalSpy rejected(&windows.connect, &QDialog::rejected);
  QTest::keyClick(&windows.connect, Qt::Key_Escape);
  EXPECT_EQ(rejected.count(), 1);

  // Wizard: Enter moves on (here to the warning that nothing is chosen),
  // and on the last page installs; Esc closes it.
  windows.wizard.show();
  windows.wizard.pages->setCurrentIndex(0);
  QTest::keyClick(windows.wizard.serverList, Qt::Key_Return);
  ASSERT_EQ(rec.messages().size(), 1u);
  EXPECT_EQ(rec.messages()[0].text, QStringLiteral("Please select the printer to be installed in the printer list"));
  windows.wizard.pages->setCurrentIndex(2);
  windows.wizard.printerNameEdit->clear();
  QTest::keyClick(windows.wizard.printerNameEdit, Qt::Key_Return);
  ASSERT_EQ(rec.messages().size(), 3u);
  EXPECT_EQ(rec.messages()[1].text, QStringLiteral("Do you want to install the printer now?"));
  EXPECT_EQ(rec.messages()[2].text, QStringLiteral("Please enter the printer name"));
  // A focused button takes Enter itself: Previous goes back, nothing installs.
  QTest::keyClick(windows.wizard.previousButton, Qt::Key_Return);
  EXPECT_EQ(windows.wizard.pages->currentIndex(), 1);
  EXPECT_EQ(rec.messages().size(), 3u);
  QSignalSpy wizardClosed(&windows.wizard, &QDialog::rejected);
  QTest::keyClick(&windows.wizard, Qt::Key_Escape);
  EXPECT_EQ(wizardClosed.count(), 1);

  // Administrator's window: no default, so Enter in a field does nothing;
  // Enter on a focused button presses it.
  windows.admin.show();
  QSignalSpy adminClosed(&windows.admin, &QDialog::rejected);
  QTest::keyClick(windows.admin.eth0Mac, Qt::Key_Return);
  EXPECT_EQ(adminClosed.count(), 0);
  windows.admin.closeButton->setFocus();
  QTest::keyClick(windows.admin.closeButton, Qt::Key_Return);
  EXPECT_EQ(adminClosed.count(), 1);

  // The progress window is not closed by Esc while its work has not run.
  windows.progress.show();
  QTest::keyClick(&windows.progress, Qt::Key_Escape);
  EXPECT_TRUE(windows.progress.isVisible());
}

}  // namespace
