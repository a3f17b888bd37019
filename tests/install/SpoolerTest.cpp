// Ports, queues and the driver list against a private cupsd on loopback.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <chrono>

#include "ChildProcess.h"
#include "CupsFixture.h"
#include "JobSink.h"
#include "install/DriverMatch.h"
#include "install/PrinterSetup.h"

using namespace std::chrono_literals;
using namespace install;

namespace {

std::vector<Spooler::QueueInfo> Queues() {
  return CupsThread::Instance().Run([] { return Spooler::GetQueues(nullptr); });
}

std::optional<Spooler::QueueInfo> Queue(const QString &name) {
  for (const Spooler::QueueInfo &q : Queues())
    if (q.name == name)
      return q;
  return std::nullopt;
}

std::optional<PrinterModel> SpoolerDriver(const QString &name) {
  auto [drivers, status] = RequestSystemDrivers().Wait();
  for (const PrinterModel &m : drivers)
    if (m.name == name)
      return m;
  return std::nullopt;
}

QString WriteTemp(const testsupport::TempDir &dir, const std::string &name,
                  const QByteArray &bytes) {
  QFile f(QString::fromStdString(dir.File(name)));
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  return f.fileName();
}

} // namespace

TEST(Spooler, DriverListComesFromTheSpooler) {
  testsupport::CupsFixture cups;
  ASSERT_TRUE(cups.Start()) << cups.Log();
  PrinterListInit();
  PrinterList()->Clear();
  const Spooler::Status status = LoadSystemDrivers();
  ASSERT_TRUE(status.ok) << status.reason.toStdString();
  const std::vector<PrinterModel> all = PrinterList()->Snapshot();
  ASSERT_FALSE(all.empty());
  const auto ps =
      PrinterList()->FindByName(QStringLiteral("Generic PostScript Printer"));
  ASSERT_TRUE(ps) << "no generic PostScript driver";
  EXPECT_EQ(ps->company, QStringLiteral("Generic"));
  EXPECT_EQ(ps->displayName, ps->name);
  EXPECT_FALSE(ps->driverRef.isEmpty());
  EXPECT_TRUE(ps->deviceId.contains(QLatin1String("CMD:PS")));
  EXPECT_EQ(ps->source, DriverSource::Spooler);
  for (const PrinterModel &m : all) {
    EXPECT_NE(m.driverRef, QStringLiteral("everywhere"));
    EXPECT_FALSE(m.driverRef.startsWith(QStringLiteral("driverless")))
        << m.driverRef.toStdString();
  }
  // Label and receipt printers can have a queue without driver, by choice.
  const auto raw = PrinterList()->FindByName(RawDriverName());
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->driverRef, kRawPpdName);

  // A printer no driver names, that speaks PostScript, gets the generic one.
  const DriverRecommendation r = RecommendDriver(
      all, QStringLiteral("Mystery 9"),
      QStringLiteral("MFG:Nobody;MDL:Mystery 9;CMD:PJL,POSTSCRIPT;"));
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
  const QString inf = WriteTemp(
      dir, "acme.inf",
      "[Version]\nSignature=\"$Windows "
      "NT$\"\nClass=Printer\n[Manufacturer]\nAcme=Acme\n[Acme]\nAcme L80=x\n");

  struct Case {
    const char *typed;
    QString driverName;
    QString driverFile;
    bool raw;
    QByteArray testPageStart; // how the test page begins at the printer
  };
  const Case cases[] = {
      {"Office Printer #1", ps->name, ps->driverRef, false, "%!PS"},
      {"Label printer (INF)", QStringLiteral("Acme L80"), inf, true,
       "Test page"},
  };
  for (const Case &c : cases) {
    const QString typed = QString::fromUtf8(c.typed);
    testsupport::JobSink sink;
    ASSERT_TRUE(sink.Listen(QStringLiteral("127.0.0.1")));
    const QString port = QString::number(sink.Port());
    const QString portName =
        PortNameFor(c.driverName, QStringLiteral("127.0.0.1"), port);
    ASSERT_TRUE(
        AddPrinterPort(portName, QStringLiteral("127.0.0.1"), sink.Port()))
        << c.typed;
    EXPECT_TRUE(IsPortExists(portName.toUpper())) << c.typed;
    EXPECT_TRUE(CheckTcpPortExist(portName)) << c.typed;
    EXPECT_FALSE(CheckInstalledPrintName(typed));

    const QString location =
        BoxLocation(QStringLiteral("Front desk"), QStringLiteral("127.0.0.1"));
    if (c.raw) {
      // An INF driver without a spooler driver for its model: nothing is made
      // until the user agrees to a raw queue.
      const InstallResult asked = AddPrinterQueue(typed, c.driverName, portName,
                                                  c.driverFile, location);
      EXPECT_FALSE(asked.ok);
      EXPECT_TRUE(asked.needsRawConsent);
      EXPECT_TRUE(asked.reason.endsWith(QStringLiteral("Make a raw queue?")))
          << asked.reason.toStdString();
      EXPECT_FALSE(CheckInstalledPrintName(typed));
    }
    const InstallResult r = AddPrinterQueue(typed, c.driverName, portName,
                                            c.driverFile, location, c.raw);
    ASSERT_TRUE(r.ok) << c.typed << ": " << r.reason.toStdString()
                      << cups.Log();
    EXPECT_EQ(r.rawQueue, c.raw) << c.typed;
    EXPECT_EQ(r.note.isEmpty(), !c.raw) << c.typed;
    EXPECT_TRUE(CheckInstalledPrintName(typed)) << c.typed;
    EXPECT_TRUE(CheckInstalledPrintName(r.queueName)) << c.typed;

    const auto q = Queue(r.queueName);
    ASSERT_TRUE(q) << c.typed;
    EXPECT_FALSE(q->name.contains(QLatin1Char(' ')) ||
                 q->name.contains(QLatin1Char('#')))
        << q->name.toStdString();
    EXPECT_EQ(q->info, typed);
    EXPECT_EQ(q->deviceUri,
              QStringLiteral("socket://127.0.0.1:%1/?snmp=false").arg(port));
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
    const QByteArray payload =
        QByteArray("job for ") + c.typed + "\x1b\x00\xff end";
    const QString file = WriteTemp(dir, "payload.bin", payload);
    Spooler::Status status;
    const QString queue = r.queueName;
    const int job = CupsThread::Instance().Run([&] {
      return Spooler::PrintFile(queue, file, QStringLiteral("t"),
                                QStringLiteral("raw"), &status);
    });
    ASSERT_GT(job, 0) << status.reason.toStdString();
    ASSERT_TRUE(
        testsupport::WaitUntil([&] { return sink.Jobs().size() >= 1; }, 30s))
        << cups.Log();
    EXPECT_EQ(sink.Jobs()[0], payload);

    const ActionResult page = PrintTestPage(typed);
    ASSERT_TRUE(page.ok) << page.message.toStdString();
    ASSERT_TRUE(
        testsupport::WaitUntil([&] { return sink.Jobs().size() >= 2; }, 60s))
        << cups.Log();
    EXPECT_TRUE(sink.Jobs()[1].startsWith(c.testPageStart))
        << sink.Jobs()[1].left(80).toStdString();
    EXPECT_TRUE(
        page.message.startsWith(QStringLiteral("The test page was printed")))
        << page.message.toStdString();
  }

  // An INF driver of a model the spooler has its own driver for: that one
  // stands in.
  const QString psInf = WriteTemp(
      dir, "ps.inf",
      "[Version]\nSignature=\"$Windows "
      "NT$\"\nClass=Printer\n[Manufacturer]\nGeneric=Generic\n[Generic]\n"
      "\"Generic PostScript Printer\"=ps\n");
  ASSERT_TRUE(AddPrinterPort(QStringLiteral("inf_127.0.0.1_2"),
                             QStringLiteral("127.0.0.1"), 2));
  const InstallResult standIn =
      AddPrinterQueue(QStringLiteral("From an INF"),
                      QStringLiteral("Generic PostScript Printer"),
                      QStringLiteral("inf_127.0.0.1_2"), psInf);
  ASSERT_TRUE(standIn.ok) << standIn.reason.toStdString();
  EXPECT_FALSE(standIn.rawQueue);
  EXPECT_TRUE(standIn.note.contains(QStringLiteral("was used instead")))
      << standIn.note.toStdString();
  const auto standInQueue = Queue(standIn.queueName);
  ASSERT_TRUE(standInQueue);
  EXPECT_EQ(standInQueue->makeAndModel, ps->name);

  // Its maker and model graded as a printer's device id: the spooler's
  // driver of that printer stands in although its name is not the same.
  const QString hpInf = WriteTemp(
      dir, "hp.inf",
      "[Version]\nSignature=\"$Windows NT$\"\nClass=Printer\n[Manufacturer]\n"
      "\"Hewlett-Packard\"=HP\n[HP]\n\"HP LaserJet "
      "1020\"=lj1020,USBPRINT\\Hewlett-PackardHP_La2B4E\n");
  ASSERT_TRUE(AddPrinterPort(QStringLiteral("inf_127.0.0.1_3"),
                             QStringLiteral("127.0.0.1"), 3));
  const InstallResult hp =
      AddPrinterQueue(QStringLiteral("LaserJet from an INF"),
                      QStringLiteral("HP LaserJet 1020"),
                      QStringLiteral("inf_127.0.0.1_3"), hpInf);
  ASSERT_TRUE(hp.ok) << hp.reason.toStdString();
  EXPECT_FALSE(hp.rawQueue);
  const auto hpQueue = Queue(hp.queueName);
  ASSERT_TRUE(hpQueue);
  EXPECT_TRUE(hpQueue->makeAndModel.contains(QLatin1String("LaserJet 1020")))
      << hpQueue->makeAndModel.toStdString();

  // Nobody takes the page: it is not reported printed, and the user hears why.
  const QString portName =
      PortNameFor(ps->name, QStringLiteral("127.0.0.1"), QStringLiteral("1"));
  ASSERT_TRUE(AddPrinterPort(portName, QStringLiteral("127.0.0.1"), 1));
  const InstallResult r = AddPrinterQueue(QStringLiteral("Switched off"),
                                          ps->name, portName, ps->driverRef);
  ASSERT_TRUE(r.ok) << r.reason.toStdString();
  const ActionResult page = PrintTestPage(QStringLiteral("Switched off"), 1500);
  EXPECT_FALSE(page.ok);
  EXPECT_TRUE(page.message.contains(QStringLiteral("is not printed yet")))
      << page.message.toStdString();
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
      {"driver the spooler does not have", false,
       QStringLiteral("drv:///nothing-here.ppd"), false, "PPD"},
      {"user without the right to add printers", true, QString(), true,
       "lpadmin"},
  };
  for (const Case &c : cases) {
    testsupport::CupsFixture cups;
    ASSERT_TRUE(cups.Start({c.adminNeedsPassword})) << cups.Log();
    const QString driver =
        c.driver.isEmpty()
            ? SpoolerDriver(QStringLiteral("Generic PostScript Printer"))
                  ->driverRef
            : c.driver;
    const QString portName = QStringLiteral("refused_127.0.0.1_9");
    ASSERT_TRUE(AddPrinterPort(portName, QStringLiteral("127.0.0.1"), 9));
    QElapsedTimer t;
    t.start();
    const InstallResult r = AddPrinterQueue(
        QStringLiteral("Refused"), QStringLiteral("x"), portName, driver);
    EXPECT_LT(t.elapsed(), 10000) << c.what;
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_EQ(r.denied, c.denied) << c.what << r.reason.toStdString();
    EXPECT_TRUE(
        r.reason.startsWith(QLatin1String("The print spooler refused: ")))
        << r.reason.toStdString();
    EXPECT_TRUE(r.reason.contains(QLatin1String(c.reasonHas)))
        << c.what << ": " << r.reason.toStdString();
    EXPECT_FALSE(CheckInstalledPrintName(QStringLiteral("Refused"))) << c.what;
  }
}

TEST(Spooler, NamesAndPortsAreAskedAfresh) {
  testsupport::CupsFixture cups;
  ASSERT_TRUE(cups.Start()) << cups.Log();
  EXPECT_FALSE(CheckInstalledPrintName(QStringLiteral("HP LaserJet")));

  // Queues made by another program meanwhile are seen on the next call.
  const std::string server = cups.Server();
  struct Made {
    std::string name, info, uri;
  };
  const Made made[] = {
      {"HP_LaserJet", "HP LaserJet", "socket://127.0.0.1:9/?snmp=false"},
      {"Old_Lpd", "Old Lpd", "lpd://127.0.0.1/queue"}};
  for (const Made &m : made) {
    testsupport::ChildProcess lpadmin;
    ASSERT_TRUE(lpadmin.Start("lpadmin", {"-h", server, "-p", m.name, "-D",
                                          m.info, "-v", m.uri, "-m", "raw"}));
    ASSERT_TRUE(
        testsupport::WaitUntil([&] { return !lpadmin.Running(); }, 20s));
  }
  struct NameCase {
    const char *name;
    bool installed;
  };
  const NameCase names[] = {{"HP LaserJet", true},
                            {"HP_LaserJet", true},
                            {"hp laserjet", false},
                            {"HP", false}};
  for (const NameCase &n : names)
    EXPECT_EQ(CheckInstalledPrintName(QString::fromUtf8(n.name)), n.installed)
        << n.name;

  struct PortCase {
    const char *name;
    bool exists;
    bool tcp;
  };
  const PortCase ports[] = {
      {"SOCKET://127.0.0.1:9/?snmp=false", true, true},
      {"lpd://127.0.0.1/queue", true, false},
      {"socket://127.0.0.1:10/?snmp=false", false, false}};
  for (const PortCase &p : ports) {
    EXPECT_EQ(IsPortExists(QString::fromUtf8(p.name)), p.exists) << p.name;
    EXPECT_EQ(CheckTcpPortExist(QString::fromUtf8(p.name)), p.tcp) << p.name;
  }

  // Another typed name that cleans to a taken queue name gets its own queue;
  // the existing one stays as it was.
  ASSERT_TRUE(AddPrinterPort(QStringLiteral("second"),
                             QStringLiteral("127.0.0.1"), 9100));
  const InstallResult r =
      AddPrinterQueue(QStringLiteral("HP/LaserJet"), QStringLiteral("x"),
                      QStringLiteral("second"), QStringLiteral("raw"));
  ASSERT_TRUE(r.ok) << r.reason.toStdString();
  EXPECT_EQ(r.queueName, QStringLiteral("HP_LaserJet_2"));
  EXPECT_EQ(Queue(QStringLiteral("HP_LaserJet"))->info,
            QStringLiteral("HP LaserJet"));
  EXPECT_EQ(Queue(QStringLiteral("HP_LaserJet_2"))->deviceUri,
            QStringLiteral("socket://127.0.0.1:9100/?snmp=false"));
}
