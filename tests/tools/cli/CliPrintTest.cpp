// From the box's own answer to a printed page, as a user with the
// command-line tool goes: the printers boxsim reports get the drivers the
// tool recommends from Debian's collection, queues on a private cupsd, and
// a page through each that reaches boxsim's printer port.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>

#include "Boxsim.h"
#include "CliRun.h"
#include "CupsFixture.h"
#include "install/Queues.h"
#include "install/TestPage.h"

using clitest::RunCli;
using namespace std::chrono_literals;

TEST(CliPrint, BoxPrintersGetRecommendedDriversAndPrint) {
  testsupport::CupsFixture cups;
  ASSERT_TRUE(cups.Start()) << cups.Log();
  testsupport::TempDir jobs;
  const QString address = QStringLiteral("127.0.9.30");
  testsupport::Boxsim box(address.toStdString(), {"--jobs-dir", jobs.path()});
  ASSERT_TRUE(box.ready()) << box.Output();

  const clitest::CliResult info = RunCli({"--host", address, "get_system_info"});
  ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
  const QJsonObject system = QJsonDocument::fromJson(info.out).object();
  int printers = 0;
  for (int usb = 0; usb < 4; ++usb) {
    const QJsonObject port = system.value(QStringLiteral("usb%1").arg(usb)).toObject();
    const QString id = port.value(QStringLiteral("info")).toString();
    if (id.isEmpty()) continue;
    ++printers;
    const clitest::CliResult chosen = RunCli({"recommend", id}, 60000);
    ASSERT_EQ(chosen.exitCode, 0) << id.toStdString() << chosen.err.toStdString();
    const QStringList fields = QString::fromUtf8(chosen.out).trimmed().split(QLatin1Char('\t'));
    ASSERT_EQ(fields.size(), 3) << chosen.out.toStdString();

    const QString name = QStringLiteral("Box printer %1").arg(usb);
    const QString tcpPort = port.value(QStringLiteral("port")).toString();
    const clitest::CliResult made = RunCli({"install-printer", name, fields[0], address, tcpPort}, 60000);
    ASSERT_EQ(made.exitCode, 0) << fields[0].toStdString() << ": " << made.err.toStdString() << cups.Log();

    const QString queue = install::FindQueueFor(name);
    ASSERT_FALSE(queue.isEmpty()) << name.toStdString();
    // Printed means the spooler's filters for that driver ran and the
    // backend handed every byte to the box.
    const install::ActionResult page = install::PrintTestPage(queue);
    EXPECT_TRUE(page.ok) << fields[0].toStdString() << ": " << page.message.toStdString() << cups.Log();
  }
  ASSERT_EQ(printers, 2) << info.out.toStdString();

  const QDir jobDir(QString::fromStdString(jobs.path()));
  ASSERT_TRUE(testsupport::WaitUntil([&] { return jobDir.entryList(QDir::Files).size() == printers; }, 30s));
  for (const QString &file : jobDir.entryList(QDir::Files))
    EXPECT_TRUE(testsupport::WaitUntil([&] { return QFileInfo(jobDir.filePath(file)).size() > 100; }, 10s))
        << file.toStdString();
}
