// The fleet window with boxsim's boxes: rows from the boxes heard and added,
// Refresh all with the selection kept, one setting to the selected boxes
// with a preview and an outcome each, retry of the failed ones, cancel,
// export and import.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <functional>

#include "Boxsim.h"
#include "MessageRecorder.h"
#include "ModalDriver.h"
#include "MosquittoBroker.h"
#include "QStringPrint.h"
#include "TempDir.h"
#include "WaitUntil.h"
#include "app/FleetWindow.h"
#include "fleet/BrokerFile.h"

using app::FleetWindow;

namespace {

// Spins a local event loop until the run's finished signal or a 60-second cap, and returns false
// if the run is still going, so a hung run fails the test instead of blocking it. It returns at
// once when nothing runs, since finished would then never come.
bool WaitFinished(FleetWindow &w) {
  if (!w.Run().Running()) return true;
  QEventLoop loop;
  QObject::connect(&w.Run(), &fleet::FleetRun::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);
  loop.exec();
  return !w.Run().Running();
}

// Counts requests that mention what anywhere; one request naming it twice still counts once.
int CountOf(const std::vector<std::string> &requests, const std::string &what) {
  int n = 0;
  for (const std::string &r : requests) n += r.find(what) != std::string::npos;
  return n;
}

const QString kFirst = QStringLiteral("127.0.20.101");
const QString kSecond = QStringLiteral("127.0.20.102");
const QString kRefusing = QStringLiteral("127.0.20.103");

TEST(FleetWindow, RefreshKeepsTheSelectionAndASettingGoesOnlyToThePickedBoxes) {
  // Three boxes at consecutive addresses from .101; the third refuses, which gives kRefusing its
  // failure texts below.
  testsupport::Boxsim sim("127.0.20.101", {"--boxes", "3", "--misbehave-boxes", "3=refuse"});
  ASSERT_TRUE(sim.ready()) << sim.Output();
  testsupport::MessageRecorder messages;
  // The heard-boxes source gives the first row before any address is added, under the name it was
  // heard with until a refresh replaces it.
  FleetWindow w(nullptr, [] {
    return std::vector<fleet::HeardBox>{
        {QStringLiteral("127.0.20.101"), QStringLiteral("Heard"), QDateTime::currentDateTimeUtc()}};
  });
  EXPECT_EQ(w.CellText(kFirst, FleetWindow::kName), QStringLiteral("Heard"));
  EXPECT_EQ(w.CellText(kFirst, FleetWindow::kState), QStringLiteral("not yet asked"));
  EXPECT_TRUE(w.AddAddress(kSecond));
  // Blanks around the address are trimmed, so the row is later found under kRefusing.
  EXPECT_TRUE(w.AddAddress(QStringLiteral(" 127.0.20.103 ")));
  EXPECT_FALSE(w.AddAddress(kSecond));  // one row per address
  // Text that is not an address adds no row and gives one message naming it.
  EXPECT_FALSE(w.AddAddress(QStringLiteral("box 4")));
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_TRUE(messages.messages()[0].text.contains(QLatin1String("box 4")));

  // Selected before the refresh: the selection must survive the rows being rewritten by its
  // results.
  w.SelectAddresses({kFirst, kRefusing});
  w.findChild<QPushButton *>(QStringLiteral("btn_fleet_refresh"))->click();
  // The button stays disabled while the run goes on, checked before the run is waited out.
  EXPECT_FALSE(w.findChild<QPushButton *>(QStringLiteral("btn_fleet_refresh"))->isEnabled());
  ASSERT_TRUE(WaitFinished(w));
  EXPECT_EQ(w.CellText(kFirst, FleetWindow::kName), QStringLiteral("PrintServer-3F2A-1"));
  EXPECT_EQ(w.CellText(kFirst, FleetWindow::kState), QStringLiteral("answering"));
  EXPECT_EQ(w.CellText(kSecond, FleetWindow::kSerial), QStringLiteral("RZ3A230815004217-2"));
  EXPECT_TRUE(w.CellText(kSecond, FleetWindow::kPrinters)
                  .contains(QLatin1String("USB0: Generic PostScript Printer (port 9100)")));
  EXPECT_TRUE(w.CellText(kRefusing, FleetWindow::kState).startsWith(QLatin1String("not answering: the box refused")));
  EXPECT_FALSE(w.CellText(kFirst, FleetWindow::kLastHeard).isEmpty());
  EXPECT_EQ(w.SelectedAddresses(), (QStringList{kFirst, kRefusing}));
  // The counts cover every row, not just the selection, since Refresh all asks all three.
  EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("lbl_fleet_counts"))->text(),
            QStringLiteral("3 of 3 boxes done; 2 answering, 1 not answering"));

  // The filter hides rows, the table sorts by a column.
  auto *view = w.findChild<QTableView *>(QStringLiteral("tbl_fleet"));
  // The filter matches the name without regard to case: "3f2a-2" leaves only the second box.
  w.findChild<QLineEdit *>(QStringLiteral("edt_fleet_filter"))->setText(QStringLiteral("3f2a-2"));
  EXPECT_EQ(view->model()->rowCount(), 1);
  w.findChild<QLineEdit *>(QStringLiteral("edt_fleet_filter"))->clear();
  // The view's model reflects both filter and sort, so after clearing the filter the highest
  // address, .103, comes first.
  view->sortByColumn(FleetWindow::kAddress, Qt::DescendingOrder);
  EXPECT_EQ(view->model()->index(0, FleetWindow::kAddress).data().toString(), kRefusing);

  // A value that does not fit is refused before anything is sent.
  auto *kind = w.findChild<QComboBox *>(QStringLiteral("cbb_fleet_setting"));
  auto *value = w.findChild<QLineEdit *>(QStringLiteral("edt_fleet_value"));
  // The receive time-out takes 0..255, so 999 gives one warning and ApplyToSelected returns false
  // before anything is sent.
  kind->setCurrentIndex(0);  // receive time-out
  value->setText(QStringLiteral("999"));
  messages.Clear();
  EXPECT_FALSE(w.ApplyToSelected());
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].kind, util::kMsgWarning);

  // The preview names the picked boxes and nothing else; Cancel sends nothing.
  value->setText(QStringLiteral("42"));
  messages.Clear();
  // Queues the recorder's answer to the next confirmation; Cancel still makes ApplyToSelected
  // return true, because it asked, but no run starts.
  messages.Answer({util::kMsgResultCancel});
  EXPECT_TRUE(w.ApplyToSelected());  // asked
  EXPECT_FALSE(w.Run().Running());
  ASSERT_EQ(messages.messages().size(), 1u);
  const QString preview = messages.messages()[0].text;
  // The setting as the window offers it, not the command it becomes.
  EXPECT_TRUE(preview.contains(QLatin1String("Receive data timeout (seconds, 0..255): 42"))) << preview;
  EXPECT_TRUE(preview.contains(kFirst) && preview.contains(kRefusing)) << preview;
  EXPECT_FALSE(preview.contains(kSecond)) << preview;
  // Judged by the simulator's own request log: no command reached any box.
  EXPECT_EQ(CountOf(sim.Requests(), "set_recvtimeout"), 0);

  messages.Answer({util::kMsgResultOk});
  ASSERT_TRUE(w.ApplyToSelected());
  ASSERT_TRUE(WaitFinished(w));
  EXPECT_EQ(w.CellText(kFirst, FleetWindow::kOutcome), QStringLiteral("answered; takes effect after a restart"));
  EXPECT_TRUE(w.CellText(kRefusing, FleetWindow::kOutcome).startsWith(QLatin1String("refused: ")))
      << w.CellText(kRefusing, FleetWindow::kOutcome);
  EXPECT_EQ(w.CellText(kSecond, FleetWindow::kOutcome), QString());
  // Two requests, one per picked box: the refusing box is asked and refuses, it is not skipped by
  // the window.
  EXPECT_EQ(CountOf(sim.Requests(), "set_recvtimeout"), 2);

  // Try again: only the refusing box is asked again.
  w.findChild<QPushButton *>(QStringLiteral("btn_fleet_retry"))->click();
  ASSERT_TRUE(WaitFinished(w));
  // Retry asks only rows whose outcome failed, so one more request, and it is the last one the
  // simulator saw.
  EXPECT_EQ(CountOf(sim.Requests(), "set_recvtimeout"), 3);
  EXPECT_EQ(sim.Requests().back().find("set_recvtimeout") != std::string::npos, true);

  // Export, and import with a bad line reported by its number.
  testsupport::TempDir dir;
  const QString json = QString::fromStdString(dir.File("boxes.json"));
  ASSERT_TRUE(w.ExportTo(json));
  QFile exported(json);
  ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
  const QByteArray bytes = exported.readAll();
  // The export keeps the outcome as a single word, not the table's longer "refused: ..." text.
  EXPECT_TRUE(bytes.contains("\"outcome\": \"refused\"")) << bytes.toStdString();
  EXPECT_TRUE(bytes.contains("PrintServer-3F2A-2"));
  // With a filter on, the export holds the rows shown and no others.
  w.findChild<QLineEdit *>(QStringLiteral("edt_fleet_filter"))->setText(QStringLiteral("3f2a-2"));
  const QString csv = QString::fromStdString(dir.File("shown.csv"));
  ASSERT_TRUE(w.ExportTo(csv));
  QFile shown(csv);
  ASSERT_TRUE(shown.open(QIODevice::ReadOnly));
  const QList<QByteArray> shownLines = shown.readAll().trimmed().split('\n');
  // A header line plus one row, because the filter left only the second box.
  ASSERT_EQ(shownLines.size(), 2);  // the header and the one row shown
  EXPECT_TRUE(shownLines[1].startsWith(kSecond.toLatin1())) << shownLines[1].toStdString();
  w.findChild<QLineEdit *>(QStringLiteral("edt_fleet_filter"))->clear();
  const QString list = QString::fromStdString(dir.File("more.txt"));
  QFile file(list);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // A comment, a good address and a bad one on the file's third line, counting the comment; the
  // import still returns true and adds the good row.
  file.write("# more\n127.0.20.104\nnot an address\n");
  file.close();
  messages.Clear();
  EXPECT_TRUE(w.ImportFrom(list));
  EXPECT_EQ(w.CellText(QStringLiteral("127.0.20.104"), FleetWindow::kState), QStringLiteral("not yet asked"));
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_TRUE(messages.messages()[0].text.contains(QLatin1String("line 3"))) << messages.messages()[0].text;
}

// Cancel ends the boxes in flight at once (their sockets closed) and starts
// no other; the window says what this run did, and that it was cancelled. A
// box cut off counts as not changed, and a refresh cut off leaves its row as
// it was.
TEST(FleetWindow, CancelCutsTheBoxesInFlightAndTheWindowSaysSo) {
  // Four silent boxes take a request and never answer, so only Cancel ends a request in flight.
  testsupport::Boxsim sim("127.0.20.111", {"--boxes", "4", "--misbehave", "silent"});
  ASSERT_TRUE(sim.ready()) << sim.Output();
  testsupport::MessageRecorder messages;
  const struct {
    const char *what;
    std::function<void(FleetWindow &)> start;
    const char *sent;
    const char *counts;
    int column;
    const char *firstRow;
    const char *lastOutcome;  // the box never started
  } cases[] = {
      {"refresh all", [](FleetWindow &w) { w.RefreshAll(); }, "get_system_info",
       "0 of 4 boxes done; 0 answering, 0 not answering; cancelled", FleetWindow::kState, "not yet asked", ""},
      {"a setting",
       [](FleetWindow &w) {
         // All four rows are picked, so only the parallel limit keeps the last two from starting.
         w.SelectAddresses({QStringLiteral("127.0.20.111"), QStringLiteral("127.0.20.112"),
                            QStringLiteral("127.0.20.113"), QStringLiteral("127.0.20.114")});
         w.findChild<QComboBox *>(QStringLiteral("cbb_fleet_setting"))->setCurrentIndex(0);
         w.findChild<QLineEdit *>(QStringLiteral("edt_fleet_value"))->setText(QStringLiteral("42"));
         ASSERT_TRUE(w.ApplyToSelected());
       },
       "set_recvtimeout", "2 of 4 boxes done; 0 changed, 0 refused, 2 not answered; cancelled", FleetWindow::kOutcome,
       "not answered: Cancelled after the command was sent: the print server may have carried it out.", "not sent"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // One simulator serves both cases, so its log is measured from where it stood before this
    // case.
    const size_t before = sim.Requests().size();
    const int sentBefore = CountOf(sim.Requests(), c.sent);
    FleetWindow w(nullptr, {});
    for (int i = 111; i <= 114; ++i) w.AddAddress(QStringLiteral("127.0.20.%1").arg(i));
    // Two at a time: two boxes get a request and hang, and two wait unstarted when Cancel comes.
    w.Run().SetParallel(2);
    c.start(w);
    auto *cancel = w.findChild<QPushButton *>(QStringLiteral("btn_fleet_cancel"));
    EXPECT_TRUE(cancel->isEnabled());
    // Both boxes in flight have the request: the box is silent from then on.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return sim.Requests().size() >= before + 2; }, std::chrono::seconds(10)));
    QElapsedTimer took;
    took.start();
    cancel->click();
    ASSERT_TRUE(WaitFinished(w));
    // Under a second means the in-flight boxes were cut off, not waited out until their own
    // time-outs.
    EXPECT_LT(took.elapsed(), 1000) << "the boxes in flight were waited out";
    EXPECT_EQ(sim.Requests().size(), before + 2) << "boxes not started were sent something";
    EXPECT_EQ(CountOf(sim.Requests(), c.sent) - sentBefore, 2);
    EXPECT_FALSE(cancel->isEnabled());
    EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("lbl_fleet_counts"))->text(), QString::fromLatin1(c.counts));
    // Rows start in the order added, so .111 was in flight and .114 never started; a cut-off
    // setting says the command may have been carried out.
    EXPECT_EQ(w.CellText(QStringLiteral("127.0.20.111"), c.column), QString::fromLatin1(c.firstRow));
    EXPECT_EQ(w.CellText(QStringLiteral("127.0.20.114"), FleetWindow::kOutcome), QString::fromLatin1(c.lastOutcome));
  }
}

// Quitting during a run of silent boxes: the window goes at once, the
// boxes in flight cut with it.
TEST(FleetWindow, ClosingTheWindowDuringARunEndsItAtOnce) {
  testsupport::Boxsim sim("127.0.20.121", {"--boxes", "4", "--misbehave", "silent"});
  ASSERT_TRUE(sim.ready()) << sim.Output();
  testsupport::MessageRecorder messages;
  // An empty heard-boxes function: the only rows are the addresses added.
  auto w = std::make_unique<FleetWindow>(nullptr, std::function<std::vector<fleet::HeardBox>()>());
  for (int i = 121; i <= 124; ++i) w->AddAddress(QStringLiteral("127.0.20.%1").arg(i));
  w->Run().SetParallel(2);
  w->RefreshAll();
  ASSERT_TRUE(testsupport::WaitUntil([&] { return sim.Requests().size() >= 2; }, std::chrono::seconds(10)));
  QElapsedTimer took;
  took.start();
  // close and then reset destroy the window with two requests in flight; the timer covers both, so
  // destruction must not wait on the silent sockets.
  w->close();
  w.reset();
  EXPECT_LT(took.elapsed(), 1000) << "the silent boxes were waited out";
  EXPECT_EQ(sim.Requests().size(), 2u) << "boxes not started were asked";
  // The boxes cut off by the window going give the user no message.
  EXPECT_TRUE(messages.messages().empty()) << messages.Summary().toStdString();
}

}  // namespace

TEST(FleetWindow, BoxesBySerialThroughTheBrokerStandBesideBoxesByAddress) {
  mqtttest::MosquittoBroker broker;
  ASSERT_TRUE(broker.Start("127.0.30.30")) << broker.Log();
  // Box serials carry the prefix WB and they publish through the broker; box 2 refuses.
  testsupport::Boxsim sim(
      "127.0.30.31", {"--boxes", "2", "--serial", "WB", "--broker", "127.0.30.30", "--misbehave-boxes", "2=refuse"});
  ASSERT_TRUE(sim.ready()) << sim.Output();
  testsupport::MessageRecorder messages;
  FleetWindow w(nullptr, {});
  links::BrokerSettings settings = links::DefaultBrokerSettings();
  settings.host = QStringLiteral("127.0.30.30");
  w.SetBroker(settings, false);
  EXPECT_TRUE(w.AddSerial(QStringLiteral("WB-1")));
  EXPECT_TRUE(w.AddSerial(QStringLiteral("WB-2")));
  EXPECT_FALSE(w.AddSerial(QStringLiteral("WB-1")));  // one row per serial
  // A serial with a slash is refused and adds no row.
  EXPECT_FALSE(w.AddSerial(QStringLiteral("WB/3")));
  // Box 1 also answers over TCP at its address, so the same box gets a second row keyed by
  // address.
  EXPECT_TRUE(w.AddAddress(QStringLiteral("127.0.30.31")));  // box 1 once more, over TCP

  w.RefreshAll();
  ASSERT_TRUE(WaitFinished(w));
  // Rows reached by serial are keyed by @ and the serial and leave the address cell empty.
  const QString one = QStringLiteral("@WB-1"), two = QStringLiteral("@WB-2"), tcp = QStringLiteral("127.0.30.31");
  EXPECT_EQ(w.CellText(one, FleetWindow::kState), QStringLiteral("answering"));
  EXPECT_EQ(w.CellText(one, FleetWindow::kSerial), QStringLiteral("WB-1"));
  EXPECT_EQ(w.CellText(one, FleetWindow::kAddress), QString());
  EXPECT_TRUE(w.CellText(two, FleetWindow::kState).startsWith(QLatin1String("not answering")));
  EXPECT_EQ(w.CellText(tcp, FleetWindow::kSerial), QStringLiteral("WB-1"));
  // The link column tells the broker row from the TCP row, though both reach box 1.
  EXPECT_NE(w.CellText(one, FleetWindow::kLink), w.CellText(tcp, FleetWindow::kLink));

  // One setting to a box by serial and a box by address, an outcome each.
  w.SelectAddresses({one, tcp});
  w.findChild<QComboBox *>(QStringLiteral("cbb_fleet_setting"))->setCurrentIndex(0);
  w.findChild<QLineEdit *>(QStringLiteral("edt_fleet_value"))->setText(QStringLiteral("30"));
  messages.Answer({util::kMsgResultOk});
  ASSERT_TRUE(w.ApplyToSelected());
  ASSERT_FALSE(messages.messages().empty());
  // The preview names the broker row's box by its serial.
  EXPECT_TRUE(messages.messages().back().text.contains(QLatin1String("\nWB-1 ("))) << messages.messages().back().text;
  ASSERT_TRUE(WaitFinished(w));
  EXPECT_EQ(w.Table().Find(one)->applied->outcome, fleet::ApplyOutcome::Answered);
  EXPECT_EQ(w.Table().Find(tcp)->applied->outcome, fleet::ApplyOutcome::Answered);
  // two was refreshed but not picked, so applied stays empty instead of holding a failed outcome.
  EXPECT_FALSE(w.Table().Find(two)->applied.has_value()) << "not picked, not sent";
}

TEST(FleetWindow, TheBrokerDialogTakesACaFileAndMovesAPortLeftAtTheUsualOne) {
  // The dialog keeps what it took in the settings file: one of the test's own.
  const testsupport::TempDir config;
  // Kept so the variable can be put back after the block; isNull tells an unset variable from an
  // empty one.
  const QByteArray configBefore = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.path()));
  {
    // The window lives in this block so it is gone before the environment is restored.
    FleetWindow w(nullptr, {});
    links::BrokerSettings plain = links::DefaultBrokerSettings();
    plain.host = QStringLiteral("broker.example.net");
    w.SetBroker(plain, false);
    testsupport::ModalDriver modal;
    std::vector<int> ports;
    // Entering a CA file moves a port still at 61613 to 8883, clearing it moves it back, and a
    // port the user set stays; each step's port is recorded.
    modal.Expect<QDialog>([&](QDialog *d) {
      auto *port = d->findChild<QSpinBox *>();
      auto *ca = d->findChild<QLineEdit *>(QStringLiteral("edt_broker_ca"));
      ports.push_back(port->value());
      ca->setText(QStringLiteral("/etc/ssl/shop-ca.pem"));
      ports.push_back(port->value());
      ca->clear();
      ports.push_back(port->value());
      port->setValue(9883);  // a port of the user's own stays when TLS is turned on
      ca->setText(QStringLiteral("/etc/ssl/shop-ca.pem"));
      ports.push_back(port->value());
      d->accept();
    });
    w.findChild<QPushButton *>(QStringLiteral("btn_fleet_broker"))->click();
    // The dialog runs from the event loop, so click returns at once and the test waits for the
    // driver to finish.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return modal.idle(); }, std::chrono::seconds(10)));
    EXPECT_EQ(modal.handled(), 1);
    EXPECT_EQ(ports, (std::vector<int>{61613, 8883, 61613, 9883}));
    // Read back from the settings file in the temporary config directory: the accepted dialog
    // saved host, CA file and the user's port.
    const links::BrokerSettings kept = fleet::ReadBrokerFile(fleet::DefaultBrokerFile());
    EXPECT_EQ(kept.host, QStringLiteral("broker.example.net"));
    EXPECT_EQ(kept.caFile, QStringLiteral("/etc/ssl/shop-ca.pem"));
    EXPECT_EQ(kept.PortToUse(), 9883);
  }
  // An unset variable is removed again; one that was set, even to an empty value, gets its old
  // value back.
  if (configBefore.isNull())
    qunsetenv("XDG_CONFIG_HOME");
  else
    qputenv("XDG_CONFIG_HOME", configBefore);
}
