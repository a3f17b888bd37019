// The drivers and install-printer subcommands against a private cupsd.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <chrono>

#include "ChildProcess.h"
#include "CliInstall.h"
#include "CupsFixture.h"
#include "JobSink.h"
#include "WhileEventsRun.h"
#include "install/CupsThread.h"
#include "install/DriverPrograms.h"
#include "install/Queues.h"
#include "install/Spooler.h"
#include "install/TestPage.h"

using namespace std::chrono_literals;

namespace {

// The exit code and the captured output of one command run in this process.
struct CmdRun {
  int code;
  QString out, err;
};

// The command writes into QStrings through QTextStreams. Those buffer, so both are flushed before
// returning, or the strings could miss their tail.
CmdRun Call(int (*command)(const QStringList &, QTextStream &, QTextStream &), const QStringList &args) {
  CmdRun r;
  QTextStream out(&r.out), err(&r.err);
  r.code = testsupport::WhileEventsRun([&] { return command(args, out, err); });
  out.flush();
  err.flush();
  return r;
}

}  // namespace

TEST(CliInstall, DriversFromSpoolerAndFromInfFolders) {
  testsupport::CupsFixture cups;
  ASSERT_TRUE(cups.Start()) << cups.Log();
  // With no arguments, the spooler's drivers are listed as make, model and reference,
  // tab-separated. The regex needs a line for the generic PostScript driver with a non-blank
  // reference.
  const CmdRun spooler = Call(cli::RunDriversCommand, {});
  ASSERT_EQ(spooler.code, 0) << spooler.err.toStdString();
  EXPECT_TRUE(
      spooler.out.contains(QRegularExpression(QStringLiteral("(^|\n)Generic\tGeneric PostScript Printer\t\\S+\n"))))
      << spooler.out.toStdString();

  testsupport::TempDir dir;
  // a.inf sits in disk/sub and broken.inf in disk, so giving broken.inf must scan disk and then
  // recurse into sub.
  const QString sub = QString::fromStdString(dir.File("disk/sub"));
  QDir().mkpath(sub);
  QFile inf(sub + QStringLiteral("/a.inf"));
  ASSERT_TRUE(inf.open(QIODevice::WriteOnly));
  inf.write(
      "[Version]\nSignature=\"$Windows "
      "NT$\"\nClass=Printer\n[Manufacturer]\nAcme=Acme,NTamd64\n[Acme."
      "NTamd64]\n\"Acme L80\"=x\n\"Acme L90\"=y\n");
  inf.close();
  QFile broken(QString::fromStdString(dir.File("disk/broken.inf")));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("[Version]\nSignature=\"$Windows NT$\"\nClass=Printer\n[Manufacturer\n");
  broken.close();
  // A file given stands for its folder and everything below it.
  const CmdRun fromDisk = Call(cli::RunDriversCommand, {QStringLiteral("--inf"), broken.fileName()});
  // A broken INF does not fail the command: its error goes to stderr and the good file's models
  // are still printed.
  EXPECT_EQ(fromDisk.code, 0);
  // Each line gives the make, the model and the path of the INF that holds it.
  EXPECT_EQ(fromDisk.out, QStringLiteral("Acme\tAcme L80\t%1\nAcme\tAcme L90\t%1\n").arg(inf.fileName()));
  EXPECT_TRUE(fromDisk.err.contains(broken.fileName() + QStringLiteral(":4:"))) << fromDisk.err.toStdString();

  // --inf without a path, an unknown option and a path that does not exist are all usage errors
  // with exit 2.
  for (const QStringList &bad : {QStringList{"--inf"}, QStringList{"--bogus"},
                                 QStringList{"--inf", QString::fromStdString(dir.File("nowhere"))}})
    EXPECT_EQ(Call(cli::RunDriversCommand, bad).code, 2) << bad.join(' ').toStdString();
}

TEST(CliInstall, InstallPrinterMakesAQueueThatLpReaches) {
  testsupport::CupsFixture cups;
  ASSERT_TRUE(cups.Start()) << cups.Log();
  testsupport::JobSink sink;
  ASSERT_TRUE(sink.Listen(QStringLiteral("127.0.0.1")));
  const QString port = QString::number(sink.Port());
  // The display name, the driver, and the IP and port of the sink standing in for the printer.
  const QStringList args = {"Desk Printer", "Generic PostScript Printer", "127.0.0.1", port};
  const CmdRun first = Call(cli::RunInstallPrinterCommand, args);
  ASSERT_EQ(first.code, 0) << first.err.toStdString() << cups.Log();
  // The queue name is the display name with its space turned into an underscore.
  EXPECT_TRUE(first.out.contains(QLatin1String("as queue Desk_Printer"))) << first.out.toStdString();
  EXPECT_TRUE(install::IsPrinterNameTaken(QStringLiteral("Desk Printer")));

  testsupport::TempDir dir;
  const std::string file = dir.File("job.txt");
  QFile f(QString::fromStdString(file));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("bytes for the box\n");
  f.close();
  testsupport::ChildProcess lp;
  // -o raw sends the file unfiltered, so the sink must receive exactly its bytes.
  ASSERT_TRUE(lp.Start("lp", {"-h", cups.Server(), "-d", "Desk_Printer", "-o", "raw", file}));
  ASSERT_TRUE(testsupport::WaitUntil([&] { return !sink.Jobs().empty(); }, 30s)) << lp.Log() << cups.Log();
  EXPECT_EQ(sink.Jobs()[0], QByteArray("bytes for the box\n"));

  struct Case {
    QStringList args;
    int code;
    const char *errHas;
  };
  // Exit 2 is for malformed arguments (bad IP, out-of-range port, too few fields); exit 1 is for
  // failures found while installing: a name in use, an unknown driver, or a port nothing listens
  // on.
  const Case cases[] = {
      {args, 1, "The printer name is the same"},
      {{"Other", "No Such Driver", "127.0.0.1", port}, 1, "No driver"},
      {{"Other", "Generic PostScript Printer", "127.0.0.1", "1"}, 1, "does not answer"},
      {{"Other", "Generic PostScript Printer", "127.0.0.300", port}, 2, "IP address"},
      {{"Other", "Generic PostScript Printer", "127.0.0.1", "99999"}, 2, "port"},
      {{"Other"}, 2, "usage"},
  };
  for (const Case &c : cases) {
    const CmdRun r = Call(cli::RunInstallPrinterCommand, c.args);
    EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString();
    EXPECT_TRUE(r.err.contains(QLatin1String(c.errHas))) << r.err.toStdString();
  }

  // Another name for the same printer: the queue it has is named, no second one
  // is made.
  const CmdRun again =
      Call(cli::RunInstallPrinterCommand, {"Second name", "Generic PostScript Printer", "127.0.0.1", port});
  EXPECT_EQ(again.code, 0) << again.err.toStdString();
  EXPECT_TRUE(again.out.contains(QLatin1String("already has the queue Desk_Printer"))) << again.out.toStdString();
  EXPECT_FALSE(install::IsPrinterNameTaken(QStringLiteral("Second name")));
}

// --test-page follows the page as the wizard does: printed is said; a
// driver whose filter fails stops the page, which the spooler never tries
// again, so that is said at once, with the spooler's reason (here the
// filter's own).
TEST(CliInstall, InstallPrinterTestPageReportsHowThePageEnded) {
  testsupport::CupsFixture cups;
  ASSERT_TRUE(cups.Start()) << cups.Log();
  testsupport::JobSink sink;
  ASSERT_TRUE(sink.Listen(QStringLiteral("127.0.0.1")));
  const QString port = QString::number(sink.Port());
  // A working driver lets the test page reach the sink, and the command reports it printed.
  const CmdRun printed =
      Call(cli::RunInstallPrinterCommand, {"Good", "Generic PostScript Printer", "127.0.0.1", port, "--test-page"});
  EXPECT_EQ(printed.code, 0) << printed.err.toStdString() << cups.Log();
  EXPECT_TRUE(printed.out.contains(QLatin1String("The test page was printed"))) << printed.out.toStdString();

  // A driver whose filter cannot read what it is given (raster expected).
  testsupport::TempDir dir;
  QFile ppd(QString::fromStdString(dir.File("failing.ppd")));
  ASSERT_TRUE(ppd.open(QIODevice::WriteOnly));
  ppd.write(
      "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: "
      "\"1.0\"\n*LanguageVersion: English\n"
      "*LanguageEncoding: ISOLatin1\n*PCFileName: "
      "\"FAILING.PPD\"\n*Manufacturer: \"Acme\"\n*Product: \"(Fail)\"\n"
      "*ModelName: \"Acme Fail\"\n*ShortNickName: \"Acme "
      "Fail\"\n*NickName: \"Acme Fail\"\n"
      "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: "
      "\"3\"\n*ColorDevice: False\n*DefaultColorSpace: Gray\n"
      "*FileSystem: False\n*Throughput: \"1\"\n"
      "*cupsFilter2: \"application/pdf application/vnd.cups-raw 0 "
      "rastertoepson\"\n"
      "*OpenUI *PageSize: PickOne\n*DefaultPageSize: A4\n*PageSize "
      "A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
      "*CloseUI: *PageSize\n*DefaultImageableArea: A4\n*ImageableArea "
      "A4/A4: \"0 0 595 842\"\n"
      "*DefaultPaperDimension: A4\n*PaperDimension A4/A4: \"595 842\"\n");
  ppd.close();
  // A sink of its own, so the failing queue's traffic stays apart from the first one.
  testsupport::JobSink other;
  ASSERT_TRUE(other.Listen(QStringLiteral("127.0.0.1")));
  // Times the whole install and test page, for the bound at the end.
  QElapsedTimer clock;
  clock.start();
  const CmdRun stopped = Call(cli::RunInstallPrinterCommand,
                              {"Failing", ppd.fileName(), "127.0.0.1", QString::number(other.Port()), "--test-page"});
  // Exit 1 although the queue was installed, because the test page failed.
  EXPECT_EQ(stopped.code, 1) << stopped.out.toStdString() << stopped.err.toStdString();
  EXPECT_TRUE(stopped.out.contains(QLatin1String("Installed \"Failing\""))) << stopped.out.toStdString();
  // The spooler's own words are the last filter's, and which filter of the
  // chain speaks last ("No pages were found", "Filter failed") is a race.
  EXPECT_TRUE(stopped.err.contains(QLatin1String("was not printed: ")) &&
              stopped.err.contains(QLatin1String(". The spooler stopped it and does not try it again")))
      << stopped.err.toStdString() << cups.Log();
  // Finishing in under half of kTestPageWaitMs shows the failure is reported when the spooler
  // stops the job, not after the full wait.
  EXPECT_LT(clock.elapsed(), install::kTestPageWaitMs / 2);
}

// An INF file is a driver source: the model is chosen within it, and its
// spooler driver stands in for it.
TEST(CliInstall, InstallPrinterTakesAModelOfAnInfFile) {
  testsupport::CupsFixture cups;
  ASSERT_TRUE(cups.Start()) << cups.Log();
  testsupport::JobSink sink;
  ASSERT_TRUE(sink.Listen(QStringLiteral("127.0.0.1")));
  const QString port = QString::number(sink.Port());
  testsupport::TempDir dir;
  QFile inf(QString::fromStdString(dir.File("printers.inf")));
  ASSERT_TRUE(inf.open(QIODevice::WriteOnly));
  // One manufacturer section with two models, only the first carrying a hardware ID after its
  // install section.
  inf.write(
      "[Version]\nSignature=\"$Windows "
      "NT$\"\nClass=Printer\n[Manufacturer]\n\"Hewlett-Packard\"=HP\n[HP]\n"
      "\"HP LaserJet 1020\"=lj1020,USBPRINT\\Hewlett-PackardHP_La2B4E\n\"HP "
      "Thing 9\"=thing\n");
  inf.close();
  struct Case {
    QStringList extra;
    int code;
    const char *has;
  };
  // Without --model the models are listed; an unknown model is refused; a model with no fitting
  // spooler driver is refused; the LaserJet model installs.
  const Case cases[] = {
      {{},
       1,
       "The INF file has 2 models; choose one with --model:\n  HP LaserJet "
       "1020\n  HP Thing 9"},
      {{"--model", "HP Nothing"}, 1, "no model \"HP Nothing\""},
      // No driver of the spooler fits: refused, no raw queue unless the
      // driver given is raw.
      {{"--model", "HP Thing 9"}, 1, "No driver of the spooler fits \"HP Thing 9\""},
      {{"--model", "HP LaserJet 1020"}, 0, "with driver HP LaserJet 1020"},
  };
  for (const Case &c : cases) {
    const CmdRun r =
        Call(cli::RunInstallPrinterCommand, QStringList{"From INF", inf.fileName(), "127.0.0.1", port} + c.extra);
    EXPECT_EQ(r.code, c.code) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE((r.out + r.err).contains(QLatin1String(c.has))) << r.out.toStdString() << r.err.toStdString();
  }
  // Queues are read on CupsThread. The one whose info is the display name must use the LaserJet's
  // spooler driver; if no queue matches, nothing is checked.
  for (const install::spooler::QueueInfo &q :
       CupsThread::Instance().Run([] { return install::spooler::GetQueues(nullptr); }))
    if (q.info == QLatin1String("From INF")) {
      EXPECT_TRUE(q.makeAndModel.startsWith(QLatin1String("HP LaserJet 1020 "))) << q.makeAndModel.toStdString();
    }
}

// The recommendation as the wizard makes it, from the spooler's drivers.
TEST(CliInstall, RecommendPrintsTheChosenDriverOrNothing) {
  testsupport::CupsFixture cups;
  ASSERT_TRUE(cups.Start()) << cups.Log();
  // The device ID offers PostScript, so the recommendation is the generic PostScript driver: name,
  // driver reference and the word "generic", tab-separated.
  const CmdRun ps = Call(cli::RunRecommendCommand, {"MFG:Nobody;MDL:Mystery 9;CMD:PJL,POSTSCRIPT;"});
  ASSERT_EQ(ps.code, 0) << ps.err.toStdString();
  const QStringList fields = ps.out.trimmed().split(QLatin1Char('\t'));
  ASSERT_EQ(fields.size(), 3) << ps.out.toStdString();
  EXPECT_EQ(fields[0], QStringLiteral("Generic PostScript Printer"));
  EXPECT_EQ(fields[2], QStringLiteral("generic"));
  // The driver's PPD comes from the spooler, and names nothing missing.
  PrinterModel chosen;
  chosen.name = fields[0];
  chosen.driverRef = fields[1];
  chosen.source = DriverSource::Spooler;
  EXPECT_TRUE(install::MissingDriverPrograms(chosen).isEmpty());
  install::spooler::Status status;
  // The PPD text is fetched on CupsThread; on failure, status.reason explains why.
  const QByteArray text = CupsThread::Instance().Run([&] { return install::spooler::GetPpdText(fields[1], &status); });
  EXPECT_TRUE(text.startsWith("*PPD-Adobe")) << status.reason.toStdString();

  // A device ID offering only ESC/P gets no recommendation: exit 1 with empty output. No argument
  // at all is a usage error with exit 2.
  const CmdRun none = Call(cli::RunRecommendCommand, {"MFG:Nobody;MDL:Dot 9;CMD:ESC/P;"});
  EXPECT_EQ(none.code, 1);
  EXPECT_TRUE(none.out.isEmpty());
  EXPECT_EQ(Call(cli::RunRecommendCommand, {}).code, 2);
}
