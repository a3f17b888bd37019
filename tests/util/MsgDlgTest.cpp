#include <gtest/gtest.h>

#include "MessageRecorder.h"
#include "util/ErrorReport.h"
#include "util/MsgDlg.h"

using namespace util;

TEST(MsgDlg, KindsOutsideRangeShowNothing) {
  testsupport::MessageRecorder rec;
  EXPECT_EQ(MSGDLG(7, QString(), QStringLiteral("x")), -1);
  EXPECT_EQ(MSGDLG(-1, QString(), QStringLiteral("x")), -1);
  EXPECT_TRUE(rec.messages().empty());
}

TEST(MsgDlg, EmptyCaptionBecomesTitleAndResultsPassThrough) {
  testsupport::MessageRecorder rec;
  rec.Answer({2, 1});
  EXPECT_EQ(MSGDLG(2, QString(), QStringLiteral("sure?")), 2);
  EXPECT_EQ(MSGDLG(3, QStringLiteral("Own"), QStringLiteral("w")), 1);
  ASSERT_EQ(rec.messages().size(), 2u);
  EXPECT_EQ(rec.messages()[0].caption, QStringLiteral("DaviridUzaved uvirar ovod"));
  EXPECT_EQ(rec.messages()[1].caption, QStringLiteral("Own"));
}

TEST(MsgDlg, PresenterThatThrowsGivesMinusOne) {
  struct Thrower : MessagePresenter {
    int Show(int, const QString &, const QString &) override { throw std::runtime_error("no display"); }
  } thrower;
  MessagePresenter *prev = SetMessagePresenter(&thrower);
  EXPECT_EQ(MSGDLG(1, QString(), QStringLiteral("x")), -1);
  SetMessagePresenter(prev);
}

TEST(ErrorReport, AppendsFullStopOnce) {
  testsupport::MessageRecorder rec;
  ReportError(std::runtime_error("Connection Closed Gracefully"));
  ReportError(std::runtime_error("Already ends."));
  EXPECT_EQ(rec.Summary(), QStringLiteral("4:Connection Closed Gracefully.\n4:Already ends."));
}
