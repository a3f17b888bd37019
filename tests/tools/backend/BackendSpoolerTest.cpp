// The backend as the spooler runs it: a private cupsd with the backend
// beside its own, and boxsim announcing itself on loopback.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <chrono>

#include "Boxsim.h"
#include "CliInstall.h"
#include "CupsFixture.h"
#include "RawQueue.h"
#include "install/CupsThread.h"
#include "install/DeviceUris.h"
#include "install/Queues.h"
#include "install/Spooler.h"
#include "platform/UdpSocket.h"

using namespace std::chrono_literals;

namespace {

const char *const kSerial = "RZTEST0001";

testsupport::CupsFixture::Options WithBackend() {
  testsupport::CupsFixture::Options o;
  o.extraBackend = RUZE_BACKEND_PATH;
  // Short looks, so that a box that never comes ends the job's try soon.
  o.environment = {{"RUZE3_BACKEND_FIND_SECONDS", "3"}, {"RUZE3_BACKEND_LIST_SECONDS", "2"}};
  return o;
}

int Print(const QString &queue, const QString &path) {
  return CupsThread::Instance().Run([&] {
    install::spooler::Status s;
    return install::spooler::PrintFile(queue, path, QStringLiteral("follow test"), QStringLiteral("raw"), &s);
  });
}

install::spooler::JobInfo Job(int id) {
  return CupsThread::Instance().Run([id] { return install::spooler::GetJob(QString(), id, nullptr); });
}

}  // namespace

TEST(BackendSpooler, ListsTheBoxesPrintersAndFollowsTheBox) {
  testsupport::CupsFixture cups;
  ASSERT_TRUE(cups.Start(WithBackend())) << cups.Log();
  testsupport::TempDir jobs;
  testsupport::Boxsim box("127.0.9.70", {"--serial", kSerial, "--name", "Desk Box", "--announce-to", "127.0.0.1",
                                         "--announce-interval", "300", "--jobs-dir", jobs.path()});
  ASSERT_TRUE(box.ready()) << box.Output();
  // A box whose serial holds a line break and a device line of its own.
  testsupport::Boxsim odd("127.0.9.74", {"--serial", "RZ\nnetwork evil://x \"Evil\" \"Evil\" \"\" \"\"",
                                         "--announce-to", "127.0.0.1", "--announce-interval", "300"});
  ASSERT_TRUE(odd.ready()) << odd.Output();

  // The tool may be listening on the announcement port at the same time:
  // the port is shared, the backend is not locked out.
  platform::UdpSocket toolsListener;
  ASSERT_EQ(toolsListener.Bind(platform::UdpSocket::Family::IPv4, 5001), 0);

  // As every desktop's printer dialog asks: one line per printer on the box.
  QProcess lpinfo;
  lpinfo.start(QStringLiteral("lpinfo"), {"--include-schemes", "ruze3", "-l", "-v"});
  ASSERT_TRUE(lpinfo.waitForFinished(60000));
  const QString listed = QString::fromUtf8(lpinfo.readAllStandardOutput());
  EXPECT_FALSE(listed.contains(QLatin1String("evil"))) << listed.toStdString();
  EXPECT_FALSE(listed.contains(QLatin1String("127.0.9.74"))) << listed.toStdString();
  for (const char *expected : {"uri = ruze3://RZTEST0001/9100?host=127.0.9.70\n        class = "
                               "network\n        info = Desk Box 9100\n"
                               "        make-and-model = Generic PostScript Printer\n"
                               "        device-id = MFG:Generic;MDL:PostScript "
                               "Printer;CMD:POSTSCRIPT;",
                               "uri = ruze3://RZTEST0001/9101?host=127.0.9.70\n"})
    EXPECT_TRUE(listed.contains(QString::fromLatin1(expected)))
        << expected << "\nnot in:\n"
        << listed.toStdString() << lpinfo.readAllStandardError().toStdString();

  // The address the queue knows is stale: the job still reaches the box.
  const install::spooler::Status made = testsupport::AddRawQueue(
      QStringLiteral("Follow"), QStringLiteral("ruze3://RZTEST0001/9100?host=127.0.9.99&mac=00:1A:2B:3C:4D:5E"));
  ASSERT_TRUE(made.ok) << made.reason.toStdString() << cups.Log();
  QFile page(QString::fromStdString(jobs.File("../page.prn")));
  ASSERT_TRUE(page.open(QIODevice::WriteOnly));
  const QByteArray bytes = QByteArray("%!PS\n") + QByteArray(200000, 'x') + "\nshowpage\n";
  page.write(bytes);
  page.close();
  const int job = Print(QStringLiteral("Follow"), page.fileName());
  ASSERT_GT(job, 0) << cups.Log();
  ASSERT_TRUE(testsupport::WaitUntil([&] { return Job(job).Ended(); }, 90s)) << cups.Log();
  EXPECT_EQ(Job(job).state, 9) << Job(job).stateMessage.toStdString() << cups.Log();
  const QDir dir(QString::fromStdString(jobs.path()));
  ASSERT_TRUE(testsupport::WaitUntil([&] { return dir.entryList(QDir::Files).size() == 1; }, 30s));
  QFile received(dir.filePath(dir.entryList(QDir::Files).first()));
  ASSERT_TRUE(testsupport::WaitUntil([&] { return received.size() == bytes.size(); }, 30s)) << received.size();
  ASSERT_TRUE(received.open(QIODevice::ReadOnly));
  EXPECT_TRUE(received.readAll() == bytes);
}

// The spooler's retries are few and quick here: a backend that gave up on a
// box that is off would lose the job. It waits inside itself instead, then
// waits out a printer that stops reading for longer than a minute; the job
// arrives whole, once.
TEST(BackendSpooler, AJobWaitsForALateBoxAndAPrinterThatStopsReading) {
  testsupport::CupsFixture cups;
  testsupport::CupsFixture::Options options = WithBackend();
  options.cupsdDirectives = "LogLevel debug\nMaxLogSize 0\nJobRetryInterval 1\nJobRetryLimit 1";
  options.environment = {{"RUZE3_BACKEND_FIND_SECONDS", "1"}};
  ASSERT_TRUE(cups.Start(options)) << cups.Log();
  const install::spooler::Status made = testsupport::AddRawQueue(
      QStringLiteral("Late"), QStringLiteral("ruze3://RZLATE01/9100?host=127.0.9.97&mac=00:1A:2B:3C:4D:5E"));
  ASSERT_TRUE(made.ok) << made.reason.toStdString();
  testsupport::TempDir dir, jobs;
  // More than the sockets' buffers hold, so that the stop reaches the backend.
  QByteArray bytes = "%!PS\n";
  for (int i = 0; bytes.size() < 8 * 1024 * 1024; ++i) bytes += QByteArray::number(i) + " pop\n";
  QFile page(QString::fromStdString(dir.File("page.prn")));
  ASSERT_TRUE(page.open(QIODevice::WriteOnly));
  page.write(bytes);
  page.close();
  const int job = Print(QStringLiteral("Late"), page.fileName());
  ASSERT_GT(job, 0);
  const std::string prefix = "[Job " + std::to_string(job) + "] ";
  ASSERT_TRUE(testsupport::WaitUntil(
      [&] {
        return cups.Log().find(prefix + "Search 3 for the print server RZLATE01 found nothing") != std::string::npos;
      },
      60s))
      << cups.Log();
  EXPECT_EQ(Job(job).state, 5) << Job(job).stateMessage.toStdString();
  EXPECT_TRUE(Job(job).stateMessage.contains(QLatin1String("Waiting for the print server RZLATE01")))
      << Job(job).stateMessage.toStdString();

  testsupport::Boxsim box("127.0.9.73", {"--serial", "RZLATE01", "--announce-to", "127.0.0.1", "--announce-interval",
                                         "300", "--jobs-dir", jobs.path(), "--printer-stall", "1000000:65000"});
  ASSERT_TRUE(box.ready()) << box.Output();
  ASSERT_TRUE(testsupport::WaitUntil([&] { return Job(job).Ended(); }, 150s)) << cups.Log() << box.Output();
  EXPECT_EQ(Job(job).state, 9) << Job(job).stateMessage.toStdString() << cups.Log();
  EXPECT_NE(cups.Log().find(prefix + "The printer at 127.0.9.73:9100 does not take data"), std::string::npos)
      << cups.Log();
  const QDir received(QString::fromStdString(jobs.path()));
  ASSERT_TRUE(testsupport::WaitUntil([&] { return received.entryList(QDir::Files).size() == 1; }, 30s)) << box.Output();
  EXPECT_EQ(received.entryList(QDir::Files).size(), 1);
  QFile kept(received.filePath(received.entryList(QDir::Files).first()));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_TRUE(kept.readAll() == bytes);
}

// A job cancelled while the backend waits for its box ends at once.
TEST(BackendSpooler, AJobCancelledWhileWaitingForTheBoxEnds) {
  testsupport::CupsFixture cups;
  testsupport::CupsFixture::Options options = WithBackend();
  options.cupsdDirectives = "LogLevel debug\nMaxLogSize 0";
  ASSERT_TRUE(cups.Start(options)) << cups.Log();
  const install::spooler::Status made =
      testsupport::AddRawQueue(QStringLiteral("Lost"), QStringLiteral("ruze3://NOPE42/9100?host=127.0.9.98"));
  ASSERT_TRUE(made.ok) << made.reason.toStdString();
  testsupport::TempDir dir;
  QFile page(QString::fromStdString(dir.File("page.prn")));
  ASSERT_TRUE(page.open(QIODevice::WriteOnly));
  page.write("%!PS\nshowpage\n");
  page.close();
  const int job = Print(QStringLiteral("Lost"), page.fileName());
  ASSERT_GT(job, 0);
  ASSERT_TRUE(testsupport::WaitUntil(
      [&] { return Job(job).stateMessage.contains(QLatin1String("Waiting for the print server NOPE42")); }, 60s))
      << "state " << Job(job).state << cups.Log();
  QProcess cancel;
  cancel.start(QStringLiteral("cancel"), {QString::number(job)});
  ASSERT_TRUE(cancel.waitForFinished(30000));
  ASSERT_TRUE(testsupport::WaitUntil([&] { return Job(job).Ended(); }, 10s)) << cups.Log();
  EXPECT_EQ(Job(job).state, 7);
  // The backend itself ended on the spooler's SIGTERM, not on a later SIGKILL.
  EXPECT_TRUE(testsupport::WaitUntil(
      [&] { return cups.Log().find("backend/ruze3) was terminated normally with signal 15") != std::string::npos; },
      10s))
      << cups.Log();
}

// ruze3-cli install-printer --follow: the queue names the box by the serial
// it reports, and a second one for the same printer is not made.
TEST(BackendSpooler, InstallPrinterFollowMakesAQueueByTheBoxsSerial) {
  testsupport::CupsFixture cups;
  ASSERT_TRUE(cups.Start(WithBackend())) << cups.Log();
  ASSERT_TRUE(install::FollowBackendInstalled());
  testsupport::Boxsim box("127.0.9.71", {"--serial", kSerial});
  ASSERT_TRUE(box.ready()) << box.Output();
  auto run = [](const QStringList &args, QString *output) {
    QString out, err;
    QTextStream o(&out), e(&err);
    const int code = cli::RunInstallPrinterCommand(args, o, e);
    o.flush();
    e.flush();
    *output = out + err;
    return code;
  };
  QString said;
  ASSERT_EQ(run({"Front desk", "raw", "127.0.9.71", "9100", "--follow"}, &said), 0) << said.toStdString() << cups.Log();
  const QString queue = install::FindQueueFor(QStringLiteral("Front desk"));
  ASSERT_FALSE(queue.isEmpty());
  QString uri;
  for (const install::spooler::QueueInfo &q :
       CupsThread::Instance().Run([] { return install::spooler::GetQueues(nullptr); }))
    if (q.name == queue) uri = q.deviceUri;
  // The box's hardware address beside its serial: a box elsewhere must report both.
  EXPECT_EQ(uri, QStringLiteral("ruze3://RZTEST0001/9100?host=127.0.9.71&mac=00:1A:2B:3C:4D:5E"));
  EXPECT_EQ(run({"Front desk again", "raw", "127.0.9.71", "9100", "--follow"}, &said), 0);
  EXPECT_TRUE(said.contains(QStringLiteral("already has the queue ") + queue)) << said.toStdString();
  // A plain queue for the same address and port would print to the same printer.
  EXPECT_EQ(run({"Front desk plain", "raw", "127.0.9.71", "9100"}, &said), 0);
  EXPECT_TRUE(said.contains(QStringLiteral("already has the queue ") + queue)) << said.toStdString();
  EXPECT_TRUE(install::FindQueueFor(QStringLiteral("Front desk plain")).isEmpty());
  // Nothing at the address to ask for a serial: refused, nothing made.
  EXPECT_EQ(run({"Nowhere", "raw", "127.0.9.72", "9100", "--follow"}, &said), 1);
  EXPECT_TRUE(said.contains(QLatin1String("did not answer when asked its serial number"))) << said.toStdString();
  EXPECT_TRUE(install::FindQueueFor(QStringLiteral("Nowhere")).isEmpty());
}

// Boxes that announce themselves and never answer cost a following job
// nothing: not even when one of them now holds the queue's old address.
TEST(BackendSpooler, AFollowingJobPrintsPromptlyBesideThreeSilentBoxes) {
  testsupport::CupsFixture cups;
  testsupport::CupsFixture::Options options = WithBackend();
  // The spooler's usual log level: a move is in its log all the same.
  options.cupsdDirectives = "LogLevel warn\nMaxLogSize 0";
  options.environment = {};  // the backend's own times
  ASSERT_TRUE(cups.Start(options)) << cups.Log();
  testsupport::Boxsim silent("127.0.13.61", {"--boxes", "3", "--serial", "RZSILENT", "--misbehave", "silent",
                                             "--announce-to", "127.0.0.1", "--announce-interval", "200"});
  ASSERT_TRUE(silent.ready()) << silent.Output();
  testsupport::TempDir jobs, dir;
  testsupport::Boxsim box("127.0.13.70", {"--serial", "RZFAST01", "--announce-to", "127.0.0.1", "--announce-interval",
                                          "1000", "--jobs-dir", jobs.path()});
  ASSERT_TRUE(box.ready()) << box.Output();
  const install::spooler::Status made = testsupport::AddRawQueue(
      QStringLiteral("Fast"), QStringLiteral("ruze3://RZFAST01/9100?host=127.0.13.61&mac=00:1A:2B:3C:4D:5E"));
  ASSERT_TRUE(made.ok) << made.reason.toStdString();
  QFile page(QString::fromStdString(dir.File("page.prn")));
  ASSERT_TRUE(page.open(QIODevice::WriteOnly));
  page.write("%!PS\nshowpage\n");
  page.close();
  const auto submitted = std::chrono::steady_clock::now();
  const int job = Print(QStringLiteral("Fast"), page.fileName());
  ASSERT_GT(job, 0);
  ASSERT_TRUE(testsupport::WaitUntil([&] { return Job(job).Ended(); }, 60s)) << cups.Log();
  const auto took = std::chrono::steady_clock::now() - submitted;
  EXPECT_EQ(Job(job).state, 9) << Job(job).stateMessage.toStdString() << cups.Log();
  EXPECT_LT(took, 10s) << cups.Log();
  EXPECT_NE(cups.Log().find("The print server RZFAST01 is now at 127.0.13.70"), std::string::npos) << cups.Log();
}

// A job for a class does not wait on a member whose box is away: the
// backend gives the job back at once and the spooler prints it on another
// member.
TEST(BackendSpooler, AClassJobMovesOnFromAMemberWhoseBoxIsAway) {
  testsupport::CupsFixture cups;
  testsupport::CupsFixture::Options options = WithBackend();
  options.cupsdDirectives = "LogLevel debug\nMaxLogSize 0";
  options.environment = {{"RUZE3_BACKEND_FIND_SECONDS", "2"}};
  ASSERT_TRUE(cups.Start(options)) << cups.Log();
  testsupport::TempDir jobs, dir;
  testsupport::Boxsim socketBox("127.0.14.2", {"--serial", "RZSOCK", "--jobs-dir", jobs.path()});
  ASSERT_TRUE(socketBox.ready()) << socketBox.Output();
  ASSERT_TRUE(testsupport::AddRawQueue(QStringLiteral("Away"),
                                       QStringLiteral("ruze3://RZAWAY/9100?host=127.0.14.9&mac=00:1A:2B:3C:4D:5E"))
                  .ok);
  ASSERT_TRUE(
      testsupport::AddRawQueue(QStringLiteral("Here"), QStringLiteral("socket://127.0.14.2:9100/?snmp=false")).ok);
  const auto run = [](const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(30000) && p.exitCode() == 0;
  };
  ASSERT_TRUE(run(QStringLiteral("lpadmin"), {"-p", "Away", "-c", "Both"})) << cups.Log();
  ASSERT_TRUE(run(QStringLiteral("lpadmin"), {"-p", "Here", "-c", "Both"})) << cups.Log();
  ASSERT_TRUE(run(QStringLiteral("cupsaccept"), {"Both"}));
  ASSERT_TRUE(run(QStringLiteral("cupsenable"), {"Both"}));
  // The job starts on the member whose box is away.
  ASSERT_TRUE(run(QStringLiteral("cupsdisable"), {"Here"}));
  QFile page(QString::fromStdString(dir.File("page.prn")));
  ASSERT_TRUE(page.open(QIODevice::WriteOnly));
  page.write("%!PS\nshowpage\n");
  page.close();
  const int job = Print(QStringLiteral("Both"), page.fileName());
  ASSERT_GT(job, 0) << cups.Log();
  const std::string prefix = "[Job " + std::to_string(job) + "] ";
  ASSERT_TRUE(testsupport::WaitUntil(
      [&] { return cups.Log().find(prefix + "Looking for the print server RZAWAY") != std::string::npos; }, 60s))
      << cups.Log();
  ASSERT_TRUE(run(QStringLiteral("cupsenable"), {"Here"}));
  ASSERT_TRUE(testsupport::WaitUntil([&] { return Job(job).Ended(); }, 90s)) << cups.Log();
  EXPECT_EQ(Job(job).state, 9) << Job(job).stateMessage.toStdString() << cups.Log();
  EXPECT_NE(cups.Log().find(prefix + "Unable to contact printer, queuing on next printer in class."), std::string::npos)
      << cups.Log();
  const QDir received(QString::fromStdString(jobs.path()));
  EXPECT_TRUE(testsupport::WaitUntil([&] { return received.entryList(QDir::Files).size() == 1; }, 30s));
}
