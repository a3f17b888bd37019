// The one installation use case against a private cupsd: each question
// answered yes, no or cancel, and what that made.
#include <gtest/gtest.h>

#include <QFile>

#include "ChildProcess.h"
#include "CupsFixture.h"
#include "JobSink.h"
#include "QuestionsFake.h"
#include "WhileEventsRun.h"
#include "install/CupsThread.h"
#include "install/InstallPrinter.h"
#include "install/Queues.h"
#include "install/Spooler.h"
#include "install/SpoolerDrivers.h"

using namespace install;
using Asked = testsupport::QuestionsFake::Asked;
using Result = InstallOutcome::Result;

namespace {

// Asks the spooler for every queue it has, through the CupsThread singleton, and counts them. The
// cases below compare the counts before and after an install to see how many queues that install
// made.
size_t QueueCount() {
  return CupsThread::Instance().Run([] { return install::spooler::GetQueues(nullptr); }).size();
}

// Writes the bytes into a file in the temporary directory and returns the file's path. A failed
// open is only an EXPECT, so the test goes on and the path is returned all the same.
QString WriteFile(const testsupport::TempDir &dir, const std::string &name, const QByteArray &bytes) {
  QFile f(QString::fromStdString(dir.File(name)));
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  return f.fileName();
}

}  // namespace

TEST(InstallPrinter, EachAnswerMakesWhatItSays) {
  testsupport::CupsFixture cups;
  ASSERT_TRUE(cups.Start()) << cups.Log();
  testsupport::JobSink printer;
  ASSERT_TRUE(printer.Listen(QStringLiteral("127.0.0.1")));
  // Finds the spooler's own generic PostScript driver by its exact name. The last match wins, and
  // without a match the test ends at the next assertion.
  std::optional<PrinterModel> ps;
  for (const PrinterModel &m : RequestSystemDrivers().Wait().first)
    if (m.name == QLatin1String("Generic PostScript Printer")) ps = m;
  ASSERT_TRUE(ps);
  testsupport::TempDir dir;
  PrinterModel inf;  // a Windows driver the spooler has no counterpart for
  inf.source = DriverSource::InfFile;
  inf.name = QStringLiteral("Acme L80");
  inf.driverRef = WriteFile(dir, "acme.inf",
                            "[Version]\nSignature=\"$Windows NT$\"\nClass=Printer\n[Manufacturer]\nAcme=Acme\n"
                            "[Acme]\n\"Acme L80\"=x\n");
  PrinterModel lacking;  // a PPD whose filter this computer does not have
  lacking.source = DriverSource::PpdFile;
  lacking.name = QStringLiteral("Acme Lacking");
  // Only the cupsFilter2 line names a program. The other keywords describe a gray printer with a
  // single A4 page size.
  lacking.driverRef = WriteFile(
      dir, "lacking.ppd",
      "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
      "*LanguageEncoding: ISOLatin1\n*PCFileName: \"LACKING.PPD\"\n*Manufacturer: \"Acme\"\n*Product: \"(Lacking)\"\n"
      "*ModelName: \"Acme Lacking\"\n*ShortNickName: \"Acme Lacking\"\n*NickName: \"Acme Lacking\"\n"
      "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: False\n*DefaultColorSpace: Gray\n"
      "*FileSystem: False\n*Throughput: \"1\"\n"
      "*cupsFilter2: \"application/pdf application/vnd.cups-raw 0 rastertoruze-nowhere\"\n"
      "*OpenUI *PageSize: PickOne\n*DefaultPageSize: A4\n*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
      "*CloseUI: *PageSize\n*DefaultImageableArea: A4\n*ImageableArea A4/A4: \"0 0 595 842\"\n"
      "*DefaultPaperDimension: A4\n*PaperDimension A4/A4: \"595 842\"\n");

  // Every request goes to loopback. The cases pass their own description as the printer name, so
  // each one has its own name, and the name check after each install can tell whether that case
  // made a queue.
  auto request = [](const char *name, const PrinterModel &driver, int port) {
    InstallRequest r;
    r.printerName = QString::fromUtf8(name);
    r.driver = driver;
    r.address = QStringLiteral("127.0.0.1");
    r.port = port;
    return r;
  };
  // The printer that answers gets its queue first; later ports nobody listens on.
  testsupport::QuestionsFake first;
  // The JobSink answers on this port, the driver comes from the spooler and the name is free. So
  // nothing is asked, and "Desk" needs no cleaning to become the queue name.
  const InstallOutcome made = InstallPrinter(request("Desk", *ps, printer.Port()), first);
  ASSERT_EQ(made.result, Result::Installed) << made.reason.toStdString() << cups.Log();
  EXPECT_TRUE(first.asked.empty());
  EXPECT_EQ(made.queueName, QStringLiteral("Desk"));
  EXPECT_EQ(made.deviceUri, QStringLiteral("socket://127.0.0.1:%1/?snmp=false").arg(printer.Port()));

  // The fields are the question to answer and how to answer it, the outcome expected, and made,
  // the number of queues the install should add.
  struct Case {
    const char *what;
    Asked question;
    Answer answer;
    PrinterModel driver;
    int port;
    Result result;
    size_t made;
  };
  // Cases on printer.Port() meet the "Desk" queue already there, so QueueExists is asked. Ports 2
  // to 8 each have no listener, so PortSilent is asked. The fake answers Yes to every question a
  // case does not set. Each silent case has its own port, so a queue made at port 2 cannot bring
  // QueueExists into a later case.
  const Case cases[] = {
      {"has a queue: take it", Asked::QueueExists, Answer::Yes, *ps, printer.Port(), Result::UsedExisting, 0},
      {"has a queue: a second one", Asked::QueueExists, Answer::No, *ps, printer.Port(), Result::Installed, 1},
      {"has a queue: cancel", Asked::QueueExists, Answer::Cancel, *ps, printer.Port(), Result::Stopped, 0},
      {"port silent: anyway", Asked::PortSilent, Answer::Yes, *ps, 2, Result::Installed, 1},
      {"port silent: no", Asked::PortSilent, Answer::No, *ps, 3, Result::Stopped, 0},
      {"port silent: cancel", Asked::PortSilent, Answer::Cancel, *ps, 4, Result::Stopped, 0},
      {"only raw: yes", Asked::OnlyRawQueue, Answer::Yes, inf, 5, Result::Installed, 1},
      {"only raw: no", Asked::OnlyRawQueue, Answer::No, inf, 6, Result::Stopped, 0},
      {"lacks a program: anyway", Asked::DriverLacksPrograms, Answer::Yes, lacking, 7, Result::Installed, 1},
      {"lacks a program: no", Asked::DriverLacksPrograms, Answer::No, lacking, 8, Result::Stopped, 0},
  };
  // Each case gets a fresh QuestionsFake, so asked holds only the questions of that case.
  for (const Case &c : cases) {
    const size_t before = QueueCount();
    testsupport::QuestionsFake questions;
    questions.Answer(c.question, c.answer);
    const InstallOutcome out = InstallPrinter(request(c.what, c.driver, c.port), questions);
    EXPECT_EQ(out.result, c.result) << c.what << ": " << out.reason.toStdString();
    EXPECT_EQ(QueueCount() - before, c.made) << c.what;
    // Only Installed takes the case's name. UsedExisting reuses "Desk", and Stopped makes nothing.
    EXPECT_EQ(IsPrinterNameTaken(QString::fromUtf8(c.what)), c.result == Result::Installed) << c.what;
    // The chosen question must be among those asked. Other questions may come before it and get
    // the default Yes.
    EXPECT_NE(std::find(questions.asked.begin(), questions.asked.end(), c.question), questions.asked.end()) << c.what;
    if (c.result == Result::UsedExisting) {
      EXPECT_EQ(out.queueName, QStringLiteral("Desk"));
    }
    if (c.question == Asked::OnlyRawQueue && c.result == Result::Installed) {
      EXPECT_TRUE(out.rawQueue);
    }
  }

  // Refused before anything is asked or made.
  struct Refusal {
    InstallRequest request;
    InstallOutcome::Refusal why;
  };
  // Port 9 and the follow flag make this request differ from a plain one only in what the spooler
  // lacks.
  InstallRequest follow = request("Follows", *ps, 9);
  follow.follow = true;  // this spooler has no ruze3 backend
  // "Desk" is taken by the first install, port 0 is refused as an address, and follow is refused
  // for the backend. Each refusal must come before any question and leave the queue count as it
  // was.
  const Refusal refusals[] = {
      {request("Desk", *ps, 10), InstallOutcome::Refusal::NameTaken},
      {request("Bad port", *ps, 0), InstallOutcome::Refusal::BadAddress},
      {follow, InstallOutcome::Refusal::NoFollowBackend},
  };
  for (const Refusal &r : refusals) {
    const size_t before = QueueCount();
    testsupport::QuestionsFake questions;
    const InstallOutcome out = InstallPrinter(r.request, questions);
    EXPECT_EQ(out.result, Result::Refused) << r.request.printerName.toStdString();
    EXPECT_EQ(out.refusal, r.why) << r.request.printerName.toStdString();
    EXPECT_TRUE(questions.asked.empty()) << r.request.printerName.toStdString();
    EXPECT_EQ(QueueCount(), before);
  }
}

// A test page asked for follows the queue made, and its end is the outcome's.
TEST(InstallPrinter, TestPageFollowsTheNewQueue) {
  testsupport::CupsFixture cups;
  ASSERT_TRUE(cups.Start()) << cups.Log();
  testsupport::JobSink printer;
  ASSERT_TRUE(printer.Listen(QStringLiteral("127.0.0.1")));
  // The raw, driverless entry is built by hand from the same reference and name the spooler's
  // catalogue gives it.
  PrinterModel raw;
  raw.source = DriverSource::Spooler;
  raw.driverRef = kRawPpdName;
  raw.name = RawDriverName();
  InstallRequest request;
  request.printerName = QStringLiteral("Label desk");
  request.driver = raw;
  request.address = QStringLiteral("127.0.0.1");
  request.port = printer.Port();
  request.testPage = true;
  testsupport::QuestionsFake questions;
  // The install, test page included, runs inside WhileEventsRun, as PrintTestPage does in the
  // spooler tests.
  const InstallOutcome out = testsupport::WhileEventsRun([&] { return InstallPrinter(request, questions); });
  ASSERT_EQ(out.result, Result::Installed) << out.reason.toStdString();
  EXPECT_TRUE(out.rawQueue);
  // The space in the typed name becomes an underscore in the queue name.
  EXPECT_EQ(out.queueName, QStringLiteral("Label_desk"));
  ASSERT_TRUE(out.testPage);
  EXPECT_TRUE(out.testPage->ok) << out.testPage->message.toStdString();
  // The steps begun are exactly these two, in this order.
  EXPECT_EQ(questions.steps, (std::vector<InstallQuestions::Step>{InstallQuestions::Step::MakingQueue,
                                                                  InstallQuestions::Step::PrintingTestPage}));
}
