// Printer set-up through the Windows spooler, under Wine: the spooler's own
// calls (list, add on a port, jobs sent to a loopback socket) are Wine's,
// the standard TCP/IP port monitor Wine lacks is stood in for.
#include <windows.h>
// winspool.h needs windows.h first.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <winspool.h>

#include <QFile>
#include <chrono>

#include "../JobSink.h"
#include "../QuestionsFake.h"
#include "PortMonitorFake.h"
#include "TempDir.h"
#include "WaitUntil.h"
#include "install/CupsThread.h"
#include "install/DeviceUris.h"
#include "install/InstallPrinter.h"
#include "install/QueueMoves.h"
#include "install/Queues.h"
#include "install/Spooler.h"
#include "install/TestPage.h"
#include "install/win/SystemError.h"
#include "install/win/TcpPorts.h"

using namespace install;
using Asked = testsupport::QuestionsFake::Asked;
using Result = InstallOutcome::Result;
using testing::HasSubstr;

namespace {

using namespace std::chrono_literals;

// The driver Wine itself installs for its printers; a fresh prefix has none.
const QString kDriver = QStringLiteral("Wine PostScript Driver");

// Windows' raw queues print with this one from its driver store, which Wine
// lacks: Wine's driver stands in under its name.
const QString kRawDriver = QStringLiteral("Generic / Text Only");

bool InstallWineDriver(const QString& as) {
  DRIVER_INFO_3W info{};
  info.cVersion = 3;
  std::wstring name = as.toStdWString(), environment = L"Windows x64", file = L"wineps.drv";
  info.pName = name.data();
  info.pEnvironment = environment.data();
  info.pDriverPath = info.pDataFile = info.pConfigFile = file.data();
  return ::AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), APD_COPY_NEW_FILES);
}

// The prefix outlives a run: a printer of an earlier one goes first.
void RemovePrinter(const QString& name) {
  std::wstring w = name.toStdWString();
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!::OpenPrinterW(w.data(), &printer, &all)) return;
  ::DeletePrinter(printer);
  ::ClosePrinter(printer);
}

std::vector<spooler::QueueInfo> Queues() {
  return CupsThread::Instance().Run([] { return spooler::GetQueues(nullptr); });
}

std::optional<spooler::QueueInfo> Queue(const QString& name) {
  for (const spooler::QueueInfo& q : Queues())
    if (q.name == name) return q;
  return std::nullopt;
}

bool GotJob(const testsupport::JobSink& printer, size_t jobs) {
  return testsupport::WaitUntil([&] { return printer.Jobs().size() >= jobs; }, 10s);
}

PrinterModel SpoolerDriver(const QString& name) {
  PrinterModel m;
  m.source = DriverSource::Spooler;
  m.name = m.driverRef = name;
  return m;
}

InstallRequest Request(const QString& name, const PrinterModel& driver, const QString& address, int port) {
  InstallRequest r;
  r.printerName = name;
  r.driver = driver;
  r.address = address;
  r.port = port;
  r.location = BoxLocation(QStringLiteral("Office box"), address);
  return r;
}

class WindowsSpooler : public testing::Test {
 protected:
  void SetUp() override {
    for (const QString& driver : {kDriver, kRawDriver})
      ASSERT_TRUE(InstallWineDriver(driver)) << win::SystemErrorText(::GetLastError()).toStdString();
  }
};

}  // namespace

TEST_F(WindowsSpooler, InstallsOnAStandardTcpIpPortPrintsTheTestPageAndMovesThePort) {
  RemovePrinter(QStringLiteral("Front_desk"));
  testsupport::PortMonitorFake monitor;
  testsupport::JobSink printer, moved;
  ASSERT_TRUE(printer.Listen(QStringLiteral("127.0.44.1")));
  const int port = printer.Port();
  // The box after its move: the same printer port at another address.
  ASSERT_TRUE(moved.Listen(QStringLiteral("127.0.44.2"), quint16(port)));
  const QString portName = QStringLiteral("IP_127.0.44.1_%1").arg(port);

  // A raw queue: Wine's print processor lays out no text for a driver.
  InstallRequest request =
      Request(QStringLiteral("Front desk"), SpoolerDriver(kRawPpdName), QStringLiteral("127.0.44.1"), port);
  request.testPage = true;
  testsupport::QuestionsFake questions;
  const InstallOutcome made = InstallPrinter(request, questions);
  ASSERT_EQ(made.result, Result::Installed) << made.reason.toStdString();
  EXPECT_TRUE(questions.asked.empty());
  EXPECT_EQ(made.queueName, QStringLiteral("Front_desk"));
  EXPECT_EQ(monitor.calls, QStringList{QStringLiteral("AddPort %1 127.0.44.1:%2").arg(portName).arg(port)});

  // The spooler lists it as made, its port standing for the printer's address.
  const std::optional<spooler::QueueInfo> listed = Queue(made.queueName);
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->info, QStringLiteral("Front desk"));
  EXPECT_EQ(listed->deviceUri, SocketUri(QStringLiteral("127.0.44.1"), port));
  EXPECT_EQ(listed->makeAndModel, kRawDriver);
  EXPECT_TRUE(made.rawQueue);
  EXPECT_EQ(listed->location, QStringLiteral("Office box (127.0.44.1)"));

  // The test page went through the spooler to the printer's socket.
  ASSERT_TRUE(made.testPage);
  EXPECT_TRUE(made.testPage->ok) << made.testPage->message.toStdString();
  ASSERT_TRUE(GotJob(printer, 1));
  EXPECT_TRUE(printer.Jobs()[0].startsWith("Test page")) << printer.Jobs()[0].toStdString();

  // The same printer under another name: its queue is found by the port's address.
  InstallRequest second = request;
  second.printerName = QStringLiteral("Front desk again");
  testsupport::QuestionsFake again;
  again.Answer(Asked::QueueExists, Answer::Cancel);
  EXPECT_EQ(InstallPrinter(second, again).result, Result::Stopped);
  EXPECT_EQ(again.asked, std::vector<Asked>{Asked::QueueExists});

  // The box moved: the port is configured to the new address, its name and
  // its queue kept, and the next page goes there.
  const ActionResult move = MoveQueues(QStringLiteral("127.0.44.1"), QStringLiteral("127.0.44.2"));
  EXPECT_TRUE(move.ok) << move.message.toStdString();
  EXPECT_EQ(monitor.calls.last(), QStringLiteral("ConfigPort %1 127.0.44.2:%2").arg(portName).arg(port));
  EXPECT_TRUE(QueuesPrintingTo(QStringLiteral("127.0.44.1")).empty());
  ASSERT_EQ(QueuesPrintingTo(QStringLiteral("127.0.44.2")).size(), 1u);
  EXPECT_EQ(QueuesPrintingTo(QStringLiteral("127.0.44.2"))[0].name, made.queueName);
  EXPECT_TRUE(PrintTestPage(made.queueName).ok);
  ASSERT_TRUE(GotJob(moved, 1));
  RemovePrinter(made.queueName);
}

TEST_F(WindowsSpooler, PortsAreFoundOrMadeOncePerPrinter) {
  struct Case {
    const char* what;
    std::vector<install::win::TcpPort> before;  // what the monitor holds
    QString expectedName;
    QStringList expectedCalls;
  };
  const QString a = QStringLiteral("127.0.44.5");
  const std::vector<Case> cases = {
      {"none yet: one is added", {}, "IP_127.0.44.5_9100", {"AddPort IP_127.0.44.5_9100 127.0.44.5:9100"}},
      {"one prints there: it is taken", {{"IP_127.0.44.5_9100", a, 9100, true}}, "IP_127.0.44.5_9100", {}},
      {"the name prints elsewhere (its box moved): another name",
       {{"IP_127.0.44.5_9100", QStringLiteral("127.0.44.6"), 9100, true}},
       "IP_127.0.44.5_9100_2",
       {"AddPort IP_127.0.44.5_9100_2 127.0.44.5:9100"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::PortMonitorFake monitor;
    for (const install::win::TcpPort& p : c.before) monitor.ports[p.name] = p;
    spooler::Status status;
    const QString name = CupsThread::Instance().Run([&] { return win::PortPrintingTo({a, 9100}, &status); });
    EXPECT_TRUE(status.ok) << status.reason.toStdString();
    EXPECT_EQ(name, c.expectedName);
    EXPECT_EQ(monitor.calls, c.expectedCalls);
  }
}

TEST_F(WindowsSpooler, EveryRefusalSaysTheSystemsReasonAndMakesNothing) {
  testsupport::TempDir dir;
  const QString inf = QString::fromStdString(dir.File("acme.inf"));
  {
    QFile f(inf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        "[Version]\nSignature=\"$Windows NT$\"\nClass=Printer\n[Manufacturer]\nAcme=Acme,NTamd64\n"
        "[Acme.NTamd64]\n\"Acme L80\"=ACME80,Acme_L80\n");
  }
  PrinterModel infModel;
  infModel.source = DriverSource::InfFile;
  infModel.name = QStringLiteral("Acme L80");
  infModel.driverRef = inf;
  struct Case {
    const char* what;
    PrinterModel driver;
    unsigned long monitorRefuses;
    unsigned long expectedError;  // whose system text the reason holds
  };
  const std::vector<Case> cases = {
      {"the port monitor refuses this user", SpoolerDriver(kDriver), ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED},
      {"a driver the spooler does not have", SpoolerDriver(QStringLiteral("Acme Nowhere 1000")), 0,
       ERROR_UNKNOWN_PRINTER_DRIVER},
      // Wine's driver store takes no packages.
      {"an INF file's driver the driver store cannot take", infModel, 0, static_cast<unsigned long>(E_NOTIMPL)},
  };
  testsupport::JobSink printer;
  ASSERT_TRUE(printer.Listen(QStringLiteral("127.0.44.3")));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RemovePrinter(QStringLiteral("Refused"));
    testsupport::PortMonitorFake monitor;
    monitor.refuse = c.monitorRefuses;
    const size_t queuesBefore = Queues().size();
    testsupport::QuestionsFake questions;
    const InstallOutcome out = InstallPrinter(
        Request(QStringLiteral("Refused"), c.driver, QStringLiteral("127.0.44.3"), printer.Port()), questions);
    EXPECT_EQ(out.result, Result::Refused);
    EXPECT_EQ(out.refusal, InstallOutcome::Refusal::Spooler);
    EXPECT_THAT(out.reason.toStdString(), HasSubstr(win::SystemErrorText(c.expectedError).toStdString()));
    EXPECT_EQ(Queues().size(), queuesBefore);
    // Nothing is left behind for a refusal found before the port.
    if (!c.monitorRefuses) {
      EXPECT_TRUE(monitor.calls.isEmpty());
    }
  }
}

TEST_F(WindowsSpooler, ARawJobOnALocalPortReachesTheSocket) {
  RemovePrinter(QStringLiteral("Local_44"));
  testsupport::JobSink printer;
  ASSERT_TRUE(printer.Listen(QStringLiteral("127.0.44.4")));
  const QString port = QStringLiteral("RUZE44:");
  ASSERT_TRUE(testsupport::AddLocalPort(port));
  ASSERT_TRUE(testsupport::PipePortTo(port, QStringLiteral("127.0.44.4"), printer.Port()));

  spooler::QueueRequest request;
  request.name = QStringLiteral("Local_44");
  request.info = QStringLiteral("Local 44");
  request.deviceUri = port;
  request.ppdName = kDriver;
  const spooler::Status added = CupsThread::Instance().Run([&] { return spooler::AddQueue(request); });
  ASSERT_TRUE(added.ok) << added.reason.toStdString();
  const std::optional<spooler::QueueInfo> listed = Queue(request.name);
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->deviceUri, port);  // no standard TCP/IP port: its own name

  testsupport::TempDir dir;
  QFile job(QString::fromStdString(dir.File("job.prn")));
  ASSERT_TRUE(job.open(QIODevice::WriteOnly));
  const QByteArray bytes(
      "\x1b"
      "E label 44\f",
      13);
  job.write(bytes);
  job.close();
  spooler::Status sent;
  const int id = CupsThread::Instance().Run([&] {
    return spooler::PrintFile(request.name, job.fileName(), QStringLiteral("raw"), QStringLiteral("raw"), &sent);
  });
  ASSERT_GT(id, 0) << sent.reason.toStdString();
  ASSERT_TRUE(GotJob(printer, 1));
  EXPECT_EQ(printer.Jobs()[0], bytes);
  RemovePrinter(request.name);
}
