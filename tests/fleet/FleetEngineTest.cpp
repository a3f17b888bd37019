// The fleet engine against one boxsim standing for many boxes: answering,
// deaf (accepts, never answers), refusing (answers no to everything) and
// slow ones, plus an address where nothing listens.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <map>

#include "Boxsim.h"
#include "fleet/FleetRun.h"
#include "fleet/FleetTable.h"

using namespace fleet;

namespace {

// Boxes 127.0.20.1..8: 1, 2, 7 and 8 answer, 3 and 4 are deaf, 5 refuses,
// 6 answers after 1.5 s. Nothing listens on 127.0.20.9.
const std::vector<std::string> kMixedFleet = {"--boxes",           "8",        "--misbehave-boxes", "3-4=silent",
                                              "--misbehave-boxes", "5=refuse", "--misbehave-boxes", "6=late:1500"};

QStringList Addresses(int from, int to) {
  QStringList out;
  for (int i = from; i <= to; ++i) out << QStringLiteral("127.0.20.%1").arg(i);
  return out;
}

// Runs the event loop until the run has finished (bounded).
bool WaitFinished(FleetRun& run) {
  // A run that has already finished has emitted finished already, so waiting for it would only end
  // at the timeout.
  if (!run.Running()) return true;
  QEventLoop loop;
  QObject::connect(&run, &FleetRun::finished, &loop, &QEventLoop::quit);
  // Bounds the wait at 60 s, so a run that never finishes fails the test instead of hanging it.
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);
  loop.exec();
  // False only when the timeout ended the loop with the run still going.
  return !run.Running();
}

TEST(FleetEngine, StatusOfMixedBoxesArrivesBoxByBoxWithReasons) {
  testsupport::Boxsim sim("127.0.20.1", kMixedFleet);
  ASSERT_TRUE(sim.ready()) << sim.Output();
  FleetTable table;
  // Nine rows, one per address, each filled in by statusArrived.
  for (const QString& a : Addresses(1, 9)) table.Add(a);
  FleetRun run;
  // Four at a time, so deaf and slow boxes hold up only their own workers while the others go on.
  run.SetParallel(4);
  std::vector<int> progress;
  // Each answer is written to its row with the time it arrived, which is what makes lastHeard
  // valid for answering boxes.
  QObject::connect(&run, &FleetRun::statusArrived, [&](int, const QString& address, const BoxStatus& s) {
    table.SetStatus(address, s, QDateTime::currentDateTimeUtc());
  });
  QObject::connect(&run, &FleetRun::progress, [&](int done, int total) {
    EXPECT_EQ(total, 9);
    progress.push_back(done);
  });
  // Starts true, so a finished signal that never comes also fails the check below.
  bool cancelled = true;
  QObject::connect(&run, &FleetRun::finished, [&](bool c) { cancelled = c; });
  ASSERT_TRUE(run.StartStatus(table.Addresses(), true));
  // A second start while one is running is refused.
  EXPECT_FALSE(run.StartStatus(table.Addresses(), true));  // one run at a time
  ASSERT_TRUE(WaitFinished(run));
  EXPECT_FALSE(cancelled);
  // One progress step per box, nine in all, whatever order the boxes finish in.
  EXPECT_EQ(progress, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));

  struct Expected {
    int box;
    RowState state;
    const char* inReason;
  };
  // Box 7 is left out. "5" is expected in the reason of the deaf boxes, matching the 5 s wait; the
  // empty text for box 9 is found in any reason, so there only a non-empty reason is checked.
  const Expected expected[] = {
      {1, RowState::Answering, ""},     {2, RowState::Answering, ""},           {3, RowState::NotAnswering, "5"},
      {4, RowState::NotAnswering, "5"}, {5, RowState::NotAnswering, "refused"}, {6, RowState::Answering, ""},
      {8, RowState::Answering, ""},     {9, RowState::NotAnswering, ""},
  };
  for (const Expected& e : expected) {
    const BoxRow* row = table.Find(QStringLiteral("127.0.20.%1").arg(e.box));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->state, e.state) << e.box << " " << row->reason.toStdString();
    // A box that did not answer has a reason and no time it was last heard.
    if (e.state == RowState::NotAnswering) {
      EXPECT_FALSE(row->reason.isEmpty()) << e.box;
      EXPECT_TRUE(row->reason.contains(QLatin1String(e.inReason))) << e.box << ": " << row->reason.toStdString();
      EXPECT_FALSE(row->lastHeard.isValid());
    }
  }
  // The details the simulator gives box 2, with its number as the suffix of name and serial.
  const BoxRow* second = table.Find(QStringLiteral("127.0.20.2"));
  EXPECT_EQ(second->name, QStringLiteral("PrintServer-3F2A-2"));
  EXPECT_EQ(second->serial, QStringLiteral("RZ3A230815004217-2"));
  EXPECT_FALSE(second->software.isEmpty());
  ASSERT_EQ(second->printers.size(), 2u);
  EXPECT_EQ(second->printers[0].usb, 0);
  EXPECT_EQ(second->printers[0].model, QStringLiteral("Generic PostScript Printer"));
  EXPECT_EQ(second->printers[0].port, QStringLiteral("9100"));
  // The box's network addresses as one text, each as "interface address".
  EXPECT_TRUE(second->addresses.contains(QLatin1String("eth0 127.0.0.2"))) << second->addresses.toStdString();
  EXPECT_TRUE(second->lastHeard.isValid());
}

TEST(FleetEngine, CancelSendsNothingToBoxesNotStarted) {
  // Every box deaf: each started box holds its worker for the read bound.
  testsupport::Boxsim sim("127.0.20.21", {"--boxes", "10", "--misbehave", "silent"});
  ASSERT_TRUE(sim.ready()) << sim.Output();
  FleetRun run;
  // Two workers, so exactly two boxes have requests when the cancel comes.
  run.SetParallel(2);
  int arrived = 0;
  QObject::connect(&run, &FleetRun::statusArrived, [&](int, const QString&, const BoxStatus&) { ++arrived; });
  bool cancelled = false;
  QObject::connect(&run, &FleetRun::finished, [&](bool c) { cancelled = c; });
  ASSERT_TRUE(run.StartStatus(Addresses(21, 30), false));
  // The two first boxes have their requests; cancel while they wait.
  ASSERT_TRUE(testsupport::WaitUntil([&] { return sim.Requests().size() >= 2; }, std::chrono::seconds(10)));
  run.Cancel();
  ASSERT_TRUE(WaitFinished(run));
  EXPECT_TRUE(cancelled);
  // The two boxes already started still report, and count as done; none of the other eight does.
  EXPECT_EQ(arrived, 2);
  EXPECT_EQ(run.Done(), 2);
  // Only the two requests sent before the cancel ever reached the simulator.
  EXPECT_EQ(sim.Requests().size(), 2u);
}

TEST(FleetEngine, OneSettingToPickedBoxesWithOutcomesAndRetryOfTheFailed) {
  testsupport::Boxsim sim("127.0.20.41",
                          {"--boxes", "5", "--misbehave-boxes", "2=silent", "--misbehave-boxes", "3=refuse"});
  ASSERT_TRUE(sim.ready()) << sim.Output();
  FleetTable table;
  for (const QString& a : Addresses(41, 45)) table.Add(a);
  // The fifth box is left out, so it must get nothing.
  const QStringList picked = {QStringLiteral("127.0.20.41"), QStringLiteral("127.0.20.42"),
                              QStringLiteral("127.0.20.43"), QStringLiteral("127.0.20.44")};
  FleetRun run;
  // The index is the box's position in the list that was started.
  QObject::connect(&run, &FleetRun::applyArrived, [&](int index, const QString& address, const ApplyResult& r) {
    EXPECT_EQ(picked.value(index), address);
    table.SetApplied(address, r);
  });
  // ParseSetting returns either the setting or an error text.
  const auto setting = ParseSetting(QStringLiteral("set_recvtimeout"), {QStringLiteral("77")});
  ASSERT_TRUE(std::holds_alternative<FleetSetting>(setting));
  ASSERT_TRUE(run.StartApply(picked, std::get<FleetSetting>(setting)));
  ASSERT_TRUE(WaitFinished(run));

  const std::map<QString, ApplyOutcome> outcomes = {{QStringLiteral("127.0.20.41"), ApplyOutcome::Answered},
                                                    {QStringLiteral("127.0.20.42"), ApplyOutcome::NotAnswered},
                                                    {QStringLiteral("127.0.20.43"), ApplyOutcome::Refused},
                                                    {QStringLiteral("127.0.20.44"), ApplyOutcome::Answered}};
  for (const auto& [address, outcome] : outcomes) {
    const BoxRow* row = table.Find(address);
    ASSERT_TRUE(row->applied) << address.toStdString();
    EXPECT_EQ(row->applied->outcome, outcome) << address.toStdString();
    // Only an answered setting needs a restart, and only a failed one carries a message.
    EXPECT_EQ(row->applied->restartNeeded, outcome == ApplyOutcome::Answered);
    EXPECT_EQ(row->applied->message.isEmpty(), outcome == ApplyOutcome::Answered);
  }
  EXPECT_FALSE(table.Find(QStringLiteral("127.0.20.45"))->applied);
  // NotDone keeps the picked boxes without an answered outcome, in picked order, as the list to
  // retry.
  EXPECT_EQ(table.NotDone(picked), (QStringList{QStringLiteral("127.0.20.42"), QStringLiteral("127.0.20.43")}));

  // What reached the boxes: one setting per picked box, nothing to the fifth.
  const auto requests = sim.Requests();
  // One request per picked box, four, each carrying the new value.
  EXPECT_EQ(requests.size(), 4u);
  for (const std::string& r : requests) EXPECT_NE(r.find(R"("recvtimeout":"77")"), std::string::npos) << r;
}

}  // namespace
