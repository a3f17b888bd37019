/*
 * Checks MSGDLG, IfConfirmed and ReportError against a MessageRecorder, which collects shown
 * messages and hands out the answers queued with Answer. The tests cover which message kinds show
 * anything, what caption an empty one gets, and how answers reach callbacks. They also cover what
 * happens when a presenter keeps an answer until after its context is gone, or throws.
 * SetMessagePresenter swaps the presenter, and each test puts the previous one back.
 */
#include <gtest/gtest.h>

#include "MessageRecorder.h"
#include "util/ErrorReport.h"
#include "util/MsgDlg.h"

using namespace util;

TEST(MsgDlg, KindsOutsideRangeShowNothing) {
  testsupport::MessageRecorder rec;
  // Kinds 7 and -1 are outside the accepted range: nothing is recorded, the boolean form returns
  // false and the callback form gets -1.
  EXPECT_FALSE(MSGDLG(7, QString(), QStringLiteral("x")));
  int answer = 0;
  MSGDLG(-1, QString(), QStringLiteral("x"), [&](int r) { answer = r; });
  EXPECT_EQ(answer, -1);
  EXPECT_TRUE(rec.messages().empty());
}

TEST(MsgDlg, EmptyCaptionBecomesTitleAndAnswersPassThrough) {
  testsupport::MessageRecorder rec;
  // Answers go out in call order: 2 reaches the first callback, and 1 makes the second call return
  // true.
  rec.Answer({2, 1});
  int first = 0;
  MSGDLG(2, QString(), QStringLiteral("sure?"), [&](int r) { first = r; });
  EXPECT_EQ(first, 2);
  EXPECT_TRUE(MSGDLG(3, QStringLiteral("Own"), QStringLiteral("w")));
  ASSERT_EQ(rec.messages().size(), 2u);
  // An empty caption is replaced by a fixed title, while a given caption is kept as it is.
  EXPECT_EQ(rec.messages()[0].caption, QStringLiteral("DaviridUzaved uvirar ovod"));
  EXPECT_EQ(rec.messages()[1].caption, QStringLiteral("Own"));
}

TEST(MsgDlg, IfConfirmedRunsOnlyOnOkAndOnlyWhileItsContextLives) {
  testsupport::MessageRecorder rec;
  rec.Answer({1, 2, 1});
  int ran = 0;
  QObject context;
  IfConfirmed(&context, QStringLiteral("a"), [&] { ++ran; });
  IfConfirmed(&context, QStringLiteral("b"), [&] { ++ran; });
  // Answer 1 confirms "a" and answer 2 declines "b", so the action ran once.
  EXPECT_EQ(ran, 1);
  // An answer that comes after its window has gone does nothing.
  struct Later : MessagePresenter {
    MsgAnswered held;
    void Show(int, const QString &, const QString &, MsgAnswered answered) override { held = std::move(answered); }
  } later;
  MessagePresenter *prev = SetMessagePresenter(&later);
  {
    QObject gone;
    IfConfirmed(&gone, QStringLiteral("c"), [&] { ++ran; });
  }
  // The context object was destroyed at the end of the block, so this late OK must not run the
  // action.
  later.held(kMsgResultOk);
  SetMessagePresenter(prev);
  EXPECT_EQ(ran, 1);
}

TEST(MsgDlg, PresenterThatThrowsShowsNothingAndAnswersMinusOne) {
  struct Thrower : MessagePresenter {
    void Show(int, const QString &, const QString &, MsgAnswered) override { throw std::runtime_error("no display"); }
  } thrower;
  MessagePresenter *prev = SetMessagePresenter(&thrower);
  // A presenter that throws counts as no answer: false for the boolean form, -1 for the callback.
  EXPECT_FALSE(MSGDLG(1, QString(), QStringLiteral("x")));
  int answer = 0;
  MSGDLG(2, QString(), QStringLiteral("x"), [&](int r) { answer = r; });
  EXPECT_EQ(answer, -1);
  SetMessagePresenter(prev);
}

TEST(ErrorReport, AppendsFullStopOnce) {
  testsupport::MessageRecorder rec;
  ReportError(std::runtime_error("Connection Closed Gracefully"));
  ReportError(std::runtime_error("Already ends."));
  // Every report is kind 4, and a full stop is added only when the text does not already end with
  // one.
  EXPECT_EQ(rec.Summary(), QStringLiteral("4:Connection Closed Gracefully.\n4:Already ends."));
}
