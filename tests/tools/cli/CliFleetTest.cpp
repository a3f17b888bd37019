// ruze3-cli fleet as a process against one boxsim standing for several
// boxes: the records in each format, the exit status, and usage errors.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <fstream>
#include <map>

#include "Boxsim.h"
#include "CliRun.h"

using clitest::RunCli;

namespace {

// 127.0.20.81..84: 1 and 4 answer, 2 refuses, 3 answers late; nothing on 85.
const std::vector<std::string> kFleet = {"--boxes",           "4",         "--misbehave-boxes", "2=refuse",
                                         "--misbehave-boxes", "3=late:300"};

// One expected status row per address. An empty inError matches any error text, and name is empty
// where no box answers.
struct Expected {
  const char* address;
  bool ok;
  const char* state;
  const char* name;
  const char* inError;
};
// Ordered as in kHosts, since the JSON check indexes records by position. Box 3 answers despite
// its delay, and .85, with no box, fails at connecting.
const Expected kStatus[] = {
    {"127.0.20.81", true, "answering", "PrintServer-3F2A-1", ""},
    {"127.0.20.82", false, "not answering", "", "refused"},
    {"127.0.20.83", true, "answering", "PrintServer-3F2A-3", ""},
    {"127.0.20.84", true, "answering", "PrintServer-3F2A-4", ""},
    {"127.0.20.85", false, "not answering", "", "cannot be connected"},
};

std::string HostsFile(const testsupport::TempDir& dir, const std::string& text, const std::string& name = "hosts.txt") {
  const std::string path = dir.File(name);
  std::ofstream(path) << text;
  return path;
}

// The comment line and the trailing "# slow" must be stripped, leaving five addresses.
const char* const kHosts =
    "# the test's boxes\n127.0.20.81\n127.0.20.82\n127.0.20.83  # slow\n127.0.20.84\n127.0.20.85\n";

TEST(CliFleet, StatusRecordsAreTheSameInJsonCsvAndTable) {
  testsupport::Boxsim sim("127.0.20.81", kFleet);
  ASSERT_TRUE(sim.ready()) << sim.Output();
  testsupport::TempDir dir;
  const QString hosts = QString::fromStdString(HostsFile(dir, kHosts));

  // Even with --parallel 2, records come back in file order, which the loop below relies on.
  const auto json = RunCli({"fleet", "status", "--hosts", hosts, "--format", "json", "--parallel", "2"});
  // Exit 1 because at least one listed box fails.
  EXPECT_EQ(json.exitCode, 1) << json.err.toStdString();
  const QJsonArray records = QJsonDocument::fromJson(json.out).array();
  ASSERT_EQ(records.size(), 5) << json.out.toStdString();
  for (int i = 0; i < 5; ++i) {
    const Expected& e = kStatus[i];
    const QJsonObject r = records[i].toObject();
    EXPECT_EQ(r.value("address").toString(), QLatin1String(e.address));
    EXPECT_EQ(r.value("ok").toBool(), e.ok) << e.address;
    EXPECT_EQ(r.value("state").toString(), QLatin1String(e.state)) << e.address;
    EXPECT_EQ(r.value("name").toString(), QLatin1String(e.name)) << e.address;
    EXPECT_TRUE(r.value("error").toString().contains(QLatin1String(e.inError))) << e.address;
    // The error is empty exactly when ok is true.
    EXPECT_EQ(r.value("error").toString().isEmpty(), e.ok) << e.address;
    // Each answering box reports two printers; a failed one, an empty list.
    EXPECT_EQ(r.value("printers").toArray().size(), e.ok ? 2 : 0) << e.address;
    if (e.ok) {
      EXPECT_FALSE(r.value("serial").toString().isEmpty());
      EXPECT_FALSE(r.value("software").toString().isEmpty());
      // The interfaces' addresses, as the window's export has them.
      EXPECT_TRUE(r.value("addresses").toString().startsWith(QLatin1String("eth0 "))) << e.address;
      EXPECT_EQ(r.value("printers").toArray()[0].toObject().value("usb").toString(), QLatin1String("USB0"));
    }
  }

  const auto csv = RunCli({"fleet", "status", "--hosts", hosts, "--format", "csv"});
  EXPECT_EQ(csv.exitCode, 1);
  // CSV rows end in CRLF, so splitting on "\r\n" gives the header plus five rows.
  const QStringList lines = QString::fromUtf8(csv.out).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 6) << csv.out.toStdString();
  EXPECT_TRUE(lines[0].startsWith(QLatin1String("address,ok,state,name,serial,software,")));
  for (int i = 0; i < 5; ++i) {
    // With the header's order address, ok, state, name, cells 0, 1 and 3 are the address, ok and
    // name.
    const QStringList cells = lines[i + 1].split(QLatin1Char(','));
    EXPECT_EQ(cells[0], QLatin1String(kStatus[i].address));
    EXPECT_EQ(cells[1], kStatus[i].ok ? QLatin1String("true") : QLatin1String("false"));
    EXPECT_EQ(cells[3], QLatin1String(kStatus[i].name));
  }

  const auto table = RunCli({"fleet", "status", "--hosts", hosts});
  EXPECT_EQ(table.exitCode, 1);
  // The table likewise has a header plus five rows, each beginning with its address.
  const QStringList rows = QString::fromUtf8(table.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(rows.size(), 6) << table.out.toStdString();
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(rows[i + 1].startsWith(QLatin1String(kStatus[i].address))) << rows[i + 1].toStdString();
    EXPECT_TRUE(rows[i + 1].contains(QLatin1String(kStatus[i].state)));
  }

  // Every box answering: exit status 0.
  const auto good = RunCli({"fleet", "status", "--hosts",
                            QString::fromStdString(HostsFile(dir, "127.0.20.81\n127.0.20.84\n")), "--format", "json"});
  EXPECT_EQ(good.exitCode, 0) << good.err.toStdString();
}

TEST(CliFleet, ApplySendsOneSettingToEachListedBoxWithItsOutcome) {
  testsupport::Boxsim sim("127.0.20.81", kFleet);
  ASSERT_TRUE(sim.ready()) << sim.Output();
  testsupport::TempDir dir;
  // set_usb_port takes four numbers here, and each box gets all of them.
  const auto r = RunCli({"fleet", "apply", "set_usb_port", "9200", "9201", "9202", "9203", "--hosts",
                         QString::fromStdString(HostsFile(dir, kHosts)), "--format", "json"});
  EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
  const std::map<QString, QString> expected = {{"127.0.20.81", "answered"},
                                               {"127.0.20.82", "refused"},
                                               {"127.0.20.83", "answered"},
                                               {"127.0.20.84", "answered"},
                                               {"127.0.20.85", "not answered"}};
  const QJsonArray records = QJsonDocument::fromJson(r.out).array();
  ASSERT_EQ(records.size(), 5) << r.out.toStdString();
  for (const QJsonValue& v : records) {
    const QJsonObject o = v.toObject();
    const QString outcome = expected.at(o.value("address").toString());
    EXPECT_EQ(o.value("outcome").toString(), outcome);
    EXPECT_EQ(o.value("ok").toBool(), outcome == QLatin1String("answered"));
    // restart_needed is true exactly for the answered boxes, as is ok.
    EXPECT_EQ(o.value("restart_needed").toBool(), outcome == QLatin1String("answered"));
  }
  int sent = 0;
  // Counted from what the simulator received; .85 has no box, so it cannot add to the count.
  for (const std::string& req : sim.Requests()) sent += req.find("set_usb_port") != std::string::npos;
  EXPECT_EQ(sent, 4);  // the four boxes there; the refusing one among them
}

TEST(CliFleet, UsageErrorsAndBadHostFilesSendNothing) {
  testsupport::TempDir dir;
  const QString bad = QString::fromStdString(HostsFile(dir, "127.0.20.81\n127.0.20.999\n", "bad.txt"));
  const QString good = QString::fromStdString(HostsFile(dir, "127.0.20.81\n", "good.txt"));
  struct Case {
    QStringList args;
    const char* inError;
  };
  // Every case must exit 2 with its text on stderr and nothing on stdout. --hosts and --seconds
  // exclude each other. set_system_name is refused for a fleet, and set_heartbeat without its
  // number is a usage error.
  const Case cases[] = {
      {{"fleet"}, "status or apply"},
      {{"fleet", "restart"}, "status or apply"},
      {{"fleet", "status", "--format", "xml"}, "--format"},
      {{"fleet", "status", "--parallel", "0"}, "--parallel"},
      {{"fleet", "status", "--hosts", good, "--seconds", "2"}, "give one"},
      {{"fleet", "status", "--hosts", bad}, "line 2: \"127.0.20.999\""},
      {{"fleet", "status", "--hosts", dir.File("missing.txt").c_str()}, "cannot be read"},
      {{"fleet", "apply", "set_heartbeat", "1"}, "--hosts FILE or --seconds N"},
      {{"fleet", "apply", "set_system_name", "A", "--hosts", good}, "cannot be sent to many boxes"},
      {{"fleet", "apply", "set_heartbeat", "--hosts", good}, "takes 1 number(s)"},
  };
  for (const Case& c : cases) {
    const auto r = RunCli(c.args);
    EXPECT_EQ(r.exitCode, 2) << c.args.join(' ').toStdString();
    EXPECT_TRUE(r.err.contains(c.inError)) << c.args.join(' ').toStdString() << ": " << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
  }
}

TEST(CliFleet, WithoutHostsAsksTheBoxesHeardAnnouncing) {
  // Two boxes at .91 and .92 announce to loopback. With no --hosts, the CLI collects announcements
  // for 1.5 s and then asks the boxes it heard.
  testsupport::Boxsim sim("127.0.20.91", {"--boxes", "2", "--announce-to", "127.0.0.1", "--announce-interval", "200"});
  ASSERT_TRUE(sim.ready()) << sim.Output();
  const auto r = RunCli({"fleet", "status", "--seconds", "1.5", "--format", "json"});
  QStringList answering;
  // Only answering records are gathered, and contains() is used, so other records in the output do
  // not fail the test.
  for (const QJsonValue& v : QJsonDocument::fromJson(r.out).array())
    if (v.toObject().value("ok").toBool()) answering << v.toObject().value("address").toString();
  EXPECT_TRUE(answering.contains(QLatin1String("127.0.20.91"))) << r.out.toStdString() << r.err.toStdString();
  EXPECT_TRUE(answering.contains(QLatin1String("127.0.20.92"))) << r.out.toStdString();
}

}  // namespace
