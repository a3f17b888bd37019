// Ports, queues and the driver list against a private cupsd on loopback.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include "ChildProcess.h"
#include "CupsFixture.h"
#include "JobSink.h"
#include "QuestionsFake.h"
#include "WhileEventsRun.h"
#include "install/DeviceUris.h"
#include "install/DriverMatch.h"
#include "install/InstallPrinter.h"
#include "install/QueueNameReservation.h"
#include "install/QueueNames.h"
#include "install/Queues.h"
#include "install/SpoolerDrivers.h"
#include "install/TestPage.h"

using namespace std::chrono_literals;
using namespace install;

namespace {

std::vector<install::spooler::QueueInfo> Queues() {
  return CupsThread::Instance().Run([] { return install::spooler::GetQueues(nullptr); });
}

std::optional<install::spooler::QueueInfo> Queue(const QString &name) {
  for (const install::spooler::QueueInfo &q : Queues())
    if (q.name == name) return q;
  return std::nullopt;
}

std::optional<PrinterModel> SpoolerDriver(const QString &name) {
  auto [drivers, status] = RequestSystemDrivers().Wait();
  for (const PrinterModel &m : drivers)
    if (m.name == name) return m;
  return std::nullopt;
}

PrinterModel InfModel(const QString &file, const QString &model) {
  PrinterModel m;
  m.source = DriverSource::InfFile;
  m.driverRef = file;
  m.name = model;
  return m;
}

InstallRequest RequestFor(const QString &name, const PrinterModel &driver, int port, const QString &location = {}) {
  InstallRequest r;
  r.printerName = name;
  r.driver = driver;
  r.address = QStringLiteral("127.0.0.1");
  r.port = port;
  r.location = location;
  return r;
}

QString WriteTemp(const testsupport::TempDir &dir, const std::string &name, const QByteArray &bytes) {
  QFile f(QString::fromStdString(dir.File(name)));
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  return f.fileName();
}

}  // namespace

TEST(Spooler, DriverListComesFromTheSpooler) {
  testsupport::CupsFixture cups;
  ASSERT_TRUE(cups.Start()) << cups.Log();
  MakeCatalogue();
  Catalogue()->Clear();
  const install::spooler::Status status = LoadSystemDrivers();
  ASSERT_TRUE(status.ok) << status.reason.toStdString();
  const std::vector<PrinterModel> all = Catalogue()->Snapshot();
  ASSERT_FALSE(all.empty());
  const auto ps = Catalogue()->FindByName(QStringLiteral("Generic PostScript Printer"));
  ASSERT_TRUE(ps) << "no generic PostScript driver";
  EXPECT_EQ(ps->company, QStringLiteral("Generic"));
  EXPECT_EQ(ps->displayName, ps->name);
  EXPECT_FALSE(ps->driverRef.isEmpty());
  EXPECT_TRUE(ps->deviceId.contains(QLatin1String("CMD:PS")));
  EXPECT_EQ(ps->source, DriverSource::Spooler);
  for (const PrinterModel &m : all) {
    EXPECT_NE(m.driverRef, QStringLiteral("everywhere"));
    EXPECT_FALSE(m.driverRef.startsWith(QStringLiteral("driverless"))) << m.driverRef.toStdString();
  }
  // Label and receipt printers can have a queue without driver, by choice.
  const auto raw = Catalogue()->FindByName(RawDriverName());
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->driverRef, kRawPpdName);

  // A printer no driver names, that speaks PostScript, gets the generic one.
  const DriverRecommendation r =
      RecommendDriver(all, QStringLiteral("Mystery 9"), QStringLiteral("MFG:Nobody;MDL:Mystery 9;CMD:PJL,POSTSCRIPT;"));
  ASSERT_GE(r.index, 0);
  EXPECT_EQ(r.fit, DriverFit::Generic);
  EXPECT_TRUE(all[size_t(r.index)].deviceId.contains(QLatin1String("CMD:PS")));
}

TEST(Spooler, InstalledQueueDeliversJobsToThePort) {
  testsupport::CupsFixture cups;
  ASSERT_TRUE(cups.Start()) << cups.Log();
  testsupport::TempDir dir;
  const auto ps = SpoolerDriver(QStringLiteral("Generic PostScript Printer"));
  ASSERT_TRUE(ps);
  const QString inf = WriteTemp(dir, "acme.inf",
                                "[Version]\nSignature=\"$Windows "
                                "NT$\"\nClass=Printer\n[Manufacturer]\nAcme=Acme\n[Acme]\nAcme L80=x\n");

  struct Case {
    const char *typed;
    PrinterModel driver;
    bool raw;
    QByteArray testPageStart;  // how the test page begins at the printer
  };
  const Case cases[] = {
      {"Office Printer #1", *ps, false, "%!PS"},
      {"Label printer (INF)", InfModel(inf, QStringLiteral("Acme L80")), true, "Test page"},
  };
  for (const Case &c : cases) {
    const QString typed = QString::fromUtf8(c.typed);
    testsupport::JobSink sink;
    ASSERT_TRUE(sink.Listen(QStringLiteral("127.0.0.1")));
    const QString port = QString::number(sink.Port());
    EXPECT_FALSE(IsPrinterNameTaken(typed));

    const QString location = BoxLocation(QStringLiteral("Front desk"), QStringLiteral("127.0.0.1"));
    const InstallRequest request = RequestFor(typed, c.driver, sink.Port(), location);
    if (c.raw) {
      // An INF driver without a spooler driver for its model: nothing is made
      // until the user agrees to a raw queue.
      testsupport::QuestionsFake no;
      no.Answer(testsupport::QuestionsFake::Asked::OnlyRawQueue, Answer::No);
      const InstallOutcome asked = InstallPrinter(request, no);
      EXPECT_EQ(asked.result, InstallOutcome::Result::Stopped);
      ASSERT_EQ(no.texts.size(), 1);
      EXPECT_TRUE(no.texts[0].endsWith(QStringLiteral("Make a raw queue?"))) << no.texts[0].toStdString();
      EXPECT_FALSE(IsPrinterNameTaken(typed));
    }
    testsupport::QuestionsFake yes;
    const InstallOutcome r = InstallPrinter(request, yes);
    ASSERT_EQ(r.result, InstallOutcome::Result::Installed) << c.typed << ": " << r.reason.toStdString() << cups.Log();
    EXPECT_EQ(r.rawQueue, c.raw) << c.typed;
    EXPECT_EQ(r.note.isEmpty(), !c.raw) << c.typed;
    EXPECT_TRUE(IsPrinterNameTaken(typed)) << c.typed;
    EXPECT_TRUE(IsPrinterNameTaken(r.queueName)) << c.typed;

    const auto q = Queue(r.queueName);
    ASSERT_TRUE(q) << c.typed;
    EXPECT_FALSE(q->name.contains(QLatin1Char(' ')) || q->name.contains(QLatin1Char('#'))) << q->name.toStdString();
    EXPECT_EQ(q->info, typed);
    EXPECT_EQ(q->deviceUri, QStringLiteral("socket://127.0.0.1:%1/?snmp=false").arg(port));
    EXPECT_TRUE(q->accepting);
    EXPECT_EQ(q->state, 3);
    // As lpadmin -E makes it: private, and a box that reboots does not stop it.
    EXPECT_FALSE(q->shared);
    EXPECT_EQ(q->errorPolicy, QStringLiteral("retry-job"));
    EXPECT_EQ(q->location, QStringLiteral("Front desk (127.0.0.1)"));
    if (!c.raw) {
      EXPECT_EQ(q->makeAndModel, ps->name);
    }

    // Bytes sent raw arrive unchanged; the test page goes through the driver.
    const QByteArray payload = QByteArray("job for ") + c.typed + "\x1b\x00\xff end";
    const QString file = WriteTemp(dir, "payload.bin", payload);
    install::spooler::Status status;
    const QString queue = r.queueName;
    const int job = CupsThread::Instance().Run(
        [&] { return install::spooler::PrintFile(queue, file, QStringLiteral("t"), QStringLiteral("raw"), &status); });
    ASSERT_GT(job, 0) << status.reason.toStdString();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return sink.Jobs().size() >= 1; }, 30s)) << cups.Log();
    EXPECT_EQ(sink.Jobs()[0], payload);

    const ActionResult page = testsupport::WhileEventsRun([&typed] { return PrintTestPage(typed); });
    ASSERT_TRUE(page.ok) << page.message.toStdString();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return sink.Jobs().size() >= 2; }, 60s)) << cups.Log();
    EXPECT_TRUE(sink.Jobs()[1].startsWith(c.testPageStart)) << sink.Jobs()[1].left(80).toStdString();
    EXPECT_TRUE(page.message.startsWith(QStringLiteral("The test page was printed"))) << page.message.toStdString();
  }

  // An INF driver of a model the spooler has its own driver for: that one
  // stands in.
  const QString psInf = WriteTemp(dir, "ps.inf",
                                  "[Version]\nSignature=\"$Windows "
                                  "NT$\"\nClass=Printer\n[Manufacturer]\nGeneric=Generic\n[Generic]\n"
                                  "\"Generic PostScript Printer\"=ps\n");
  // Nobody listens on these ports: the question is answered yes.
  testsupport::QuestionsFake yes;
  const InstallOutcome standIn = InstallPrinter(
      RequestFor(QStringLiteral("From an INF"), InfModel(psInf, QStringLiteral("Generic PostScript Printer")), 2), yes);
  ASSERT_EQ(standIn.result, InstallOutcome::Result::Installed) << standIn.reason.toStdString();
  EXPECT_FALSE(standIn.rawQueue);
  EXPECT_TRUE(standIn.note.contains(QStringLiteral("was used instead"))) << standIn.note.toStdString();
  const auto standInQueue = Queue(standIn.queueName);
  ASSERT_TRUE(standInQueue);
  EXPECT_EQ(standInQueue->makeAndModel, ps->name);

  // Its maker and model graded as a printer's device id: the spooler's
  // driver of that printer stands in although its name is not the same.
  const QString hpInf = WriteTemp(dir, "hp.inf",
                                  "[Version]\nSignature=\"$Windows NT$\"\nClass=Printer\n[Manufacturer]\n"
                                  "\"Hewlett-Packard\"=HP\n[HP]\n\"HP LaserJet "
                                  "1020\"=lj1020,USBPRINT\\Hewlett-PackardHP_La2B4E\n");
  const InstallOutcome hp = InstallPrinter(
      RequestFor(QStringLiteral("LaserJet from an INF"), InfModel(hpInf, QStringLiteral("HP LaserJet 1020")), 3), yes);
  ASSERT_EQ(hp.result, InstallOutcome::Result::Installed) << hp.reason.toStdString();
  EXPECT_FALSE(hp.rawQueue);
  const auto hpQueue = Queue(hp.queueName);
  ASSERT_TRUE(hpQueue);
  EXPECT_TRUE(hpQueue->makeAndModel.contains(QLatin1String("LaserJet 1020"))) << hpQueue->makeAndModel.toStdString();

  // A model the file names otherwise than the printer names itself: its
  // hardware id tells the printer's own maker and model.
  const QString winInf = WriteTemp(dir, "hpwin.inf",
                                   "[Version]\nSignature=\"$Windows NT$\"\nClass=Printer\n[Manufacturer]\nHP=HP\n[HP]\n"
                                   "\"HP LJ 1020 (Windows name)\"=lj,USBPRINT\\Hewlett-PackardHP_LaserJet_10209A3C\n");
  const InstallOutcome win = InstallPrinter(
      RequestFor(QStringLiteral("LJ by hardware id"), InfModel(winInf, QStringLiteral("HP LJ 1020 (Windows name)")), 4),
      yes);
  ASSERT_EQ(win.result, InstallOutcome::Result::Installed) << win.reason.toStdString();
  EXPECT_FALSE(win.rawQueue);
  EXPECT_TRUE(win.driverName.contains(QLatin1String("LaserJet 1020"))) << win.driverName.toStdString();

  // Nobody takes the page: it is not reported printed, and the user hears why.
  const InstallOutcome r = InstallPrinter(RequestFor(QStringLiteral("Switched off"), *ps, 1), yes);
  ASSERT_EQ(r.result, InstallOutcome::Result::Installed) << r.reason.toStdString();
  const ActionResult page = PrintTestPage(QStringLiteral("Switched off"), 1500);
  EXPECT_FALSE(page.ok);
  EXPECT_TRUE(page.message.contains(QStringLiteral("is not printed yet"))) << page.message.toStdString();
}

TEST(Spooler, RefusalsReturnTheSpoolersReasonAtOnce) {
  struct Case {
    const char *what;
    bool adminNeedsPassword;
    QString driver;
    bool denied;
    const char *reasonHas;
  };
  const Case cases[] = {
      {"driver the spooler does not have", false, QStringLiteral("drv:///nothing-here.ppd"), false, "PPD"},
      {"user without the right to add printers", true, QString(), true, "lpadmin"},
  };
  for (const Case &c : cases) {
    testsupport::CupsFixture cups;
    ASSERT_TRUE(cups.Start({c.adminNeedsPassword})) << cups.Log();
    const QString driver =
        c.driver.isEmpty() ? SpoolerDriver(QStringLiteral("Generic PostScript Printer"))->driverRef : c.driver;
    install::spooler::QueueRequest request;
    request.name = QStringLiteral("Refused");
    request.info = QStringLiteral("Refused");
    request.deviceUri = SocketUri(QStringLiteral("127.0.0.1"), 9);
    request.ppdName = driver;
    QElapsedTimer t;
    t.start();
    const QueueResult r = MakeQueue(request);
    EXPECT_LT(t.elapsed(), 10000) << c.what;
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_EQ(r.denied, c.denied) << c.what << r.reason.toStdString();
    EXPECT_TRUE(r.reason.startsWith(QLatin1String("The print spooler refused: "))) << r.reason.toStdString();
    EXPECT_TRUE(r.reason.contains(QLatin1String(c.reasonHas))) << c.what << ": " << r.reason.toStdString();
    EXPECT_FALSE(IsPrinterNameTaken(QStringLiteral("Refused"))) << c.what;
  }
}

TEST(Spooler, NamesAndPrintersAreAskedAfresh) {
  testsupport::CupsFixture cups;
  ASSERT_TRUE(cups.Start()) << cups.Log();
  EXPECT_FALSE(IsPrinterNameTaken(QStringLiteral("HP LaserJet")));

  // Queues made by another program meanwhile are seen on the next call.
  const std::string server = cups.Server();
  struct Made {
    std::string name, info, uri;
  };
  const Made made[] = {{"HP_LaserJet", "HP LaserJet", "socket://127.0.0.1:9/?snmp=false"},
                       {"Old_Lpd", "Old Lpd", "lpd://127.0.0.1/queue"}};
  for (const Made &m : made) {
    testsupport::ChildProcess lpadmin;
    ASSERT_TRUE(lpadmin.Start("lpadmin", {"-h", server, "-p", m.name, "-D", m.info, "-v", m.uri, "-m", "raw"}));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !lpadmin.Running(); }, 20s));
  }
  struct NameCase {
    const char *name;
    bool installed;
  };
  const NameCase names[] = {{"HP LaserJet", true}, {"HP_LaserJet", true}, {"hp laserjet", false}, {"HP", false}};
  for (const NameCase &n : names) EXPECT_EQ(IsPrinterNameTaken(QString::fromUtf8(n.name)), n.installed) << n.name;

  // The queue a printer has is found by its device URI's address and port.
  struct PrinterCase {
    int port;
    const char *queue;
  };
  const PrinterCase printers[] = {{9, "HP_LaserJet"}, {10, ""}};
  for (const PrinterCase &p : printers) {
    const auto found = QueueForPrinter(QStringLiteral("127.0.0.1"), p.port);
    EXPECT_EQ(found ? found->first.toStdString() : std::string(), p.queue) << p.port;
  }

  // Another typed name that cleans to a taken queue name gets its own queue;
  // the existing one stays as it was.
  install::spooler::QueueRequest second;
  second.name = QueueNameFor(QStringLiteral("HP/LaserJet"));
  second.info = QStringLiteral("HP/LaserJet");
  second.deviceUri = SocketUri(QStringLiteral("127.0.0.1"), 9100);
  second.ppdName = kRawPpdName;
  const QueueResult r = MakeQueue(second);
  ASSERT_TRUE(r.ok) << r.reason.toStdString();
  EXPECT_EQ(r.queueName, QStringLiteral("HP_LaserJet_2"));
  EXPECT_EQ(Queue(QStringLiteral("HP_LaserJet"))->info, QStringLiteral("HP LaserJet"));
  EXPECT_EQ(Queue(QStringLiteral("HP_LaserJet_2"))->deviceUri, QStringLiteral("socket://127.0.0.1:9100/?snmp=false"));
}

// Two installs at once never pick the same name: the other install here is
// the test, holding the lock and a reservation the way another process does.
TEST(Spooler, AQueueNameIsPickedAndAddedAsOneAgainstOtherInstalls) {
  testsupport::CupsFixture cups;
  ASSERT_TRUE(cups.Start()) << cups.Log();
  const QString path = QueueNameLockPath(CupsThread::Instance().Run([] { return install::spooler::ServerAddress(); }));
  QFile lockFile(path);
  ASSERT_TRUE(lockFile.open(QIODevice::ReadWrite | QIODevice::Truncate)) << path.toStdString();
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  ASSERT_GT(ended, 0);
  ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
  // Ours (still running), and one of a process that ended mid-install.
  lockFile.write(QByteArray::number(getpid()) + " Front_Desk\n" + QByteArray::number(ended) + " Back_Office\n");
  lockFile.flush();
  ASSERT_EQ(flock(lockFile.handle(), LOCK_EX), 0);

  struct Run {
    std::mutex m;
    std::vector<bool> said;
    std::promise<void> waits;
    platform::Cancellation cancel;
    std::future<QueueResult> result;
  };
  const auto start = [](Run &run, const char *name) {
    install::spooler::QueueRequest request;
    request.name = QString::fromUtf8(name);
    request.deviceUri = SocketUri(QStringLiteral("127.0.0.1"), 9100);
    request.ppdName = kRawPpdName;
    run.result = std::async(std::launch::async, [&run, request] {
      return MakeQueue(request, run.cancel, [&run](bool waiting) {
        const std::lock_guard<std::mutex> hold(run.m);
        run.said.push_back(waiting);
        if (waiting) run.waits.set_value();
      });
    });
  };

  // Cancelled while the other install holds the lock: nothing is made.
  Run cancelled;
  start(cancelled, "Front_Desk");
  ASSERT_EQ(cancelled.waits.get_future().wait_for(60s), std::future_status::ready);
  cancelled.cancel.Cancel();
  ASSERT_EQ(cancelled.result.wait_for(60s), std::future_status::ready);
  const QueueResult stopped = cancelled.result.get();
  EXPECT_TRUE(stopped.cancelled);
  EXPECT_FALSE(stopped.ok);
  EXPECT_FALSE(Queue(QStringLiteral("Front_Desk")));

  // It goes on once the lock is let go, and leaves the name another
  // install is still adding alone.
  Run waited;
  start(waited, "Front_Desk");
  ASSERT_EQ(waited.waits.get_future().wait_for(60s), std::future_status::ready);
  ASSERT_EQ(flock(lockFile.handle(), LOCK_UN), 0);
  ASSERT_EQ(waited.result.wait_for(60s), std::future_status::ready);
  const QueueResult made = waited.result.get();
  ASSERT_TRUE(made.ok) << made.reason.toStdString();
  EXPECT_EQ(made.queueName, QStringLiteral("Front_Desk_2"));
  EXPECT_EQ(waited.said, (std::vector<bool>{true, false}));

  // A reservation whose process ended does not count, and goes.
  const QueueResult office = MakeQueue([] {
    install::spooler::QueueRequest request;
    request.name = QStringLiteral("Back_Office");
    request.deviceUri = SocketUri(QStringLiteral("127.0.0.1"), 9101);
    request.ppdName = kRawPpdName;
    return request;
  }());
  ASSERT_TRUE(office.ok) << office.reason.toStdString();
  EXPECT_EQ(office.queueName, QStringLiteral("Back_Office"));
  // What stays is the reservation of the install still going on.
  lockFile.seek(0);
  EXPECT_EQ(lockFile.readAll(), QByteArray::number(getpid()) + " Front_Desk\n");
  lockFile.close();
  QFile::remove(path);
}
