// ruze3-cli fleet with boxes through private mosquittos (127.0.30.20-29,
// 127.0.30.50-55, 127.0.38.10-11 with TLS): the
// same records and exit statuses as with addresses, rows by serial beside
// rows by address, and the broker's options.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <fstream>
#include <memory>

#include "Boxsim.h"
#include "CliRun.h"
#include "MosquittoBroker.h"

using clitest::RunCli;

namespace {

// The ofstream is a temporary, so it is flushed and closed at the end of the statement, before the
// path is handed back; a later call with the same name overwrites the file.
std::string FileWith(const testsupport::TempDir& dir, const std::string& name, const std::string& text) {
  const std::string path = dir.File(name);
  std::ofstream(path) << text;
  return path;
}

// Boxes CB-1..CB-4 on a broker of the test's own (and, for the mixed case,
// also over TCP from the address after it): 2 refuses, 3 keeps silent;
// CB-9 is nowhere.
struct BrokerFleet {
  // The boxes are given the broker's address and started only once the broker is up; if the broker
  // fails to start, sim stays null, so Ready() is false and the test stops with Log().
  BrokerFleet(const std::string& brokerAddress, const std::string& boxesAddress) : address(brokerAddress) {
    if (!broker.Start(brokerAddress)) return;
    sim = std::make_unique<testsupport::Boxsim>(
        boxesAddress, std::vector<std::string>{"--boxes", "4", "--serial", "CB", "--broker", brokerAddress,
                                               "--misbehave-boxes", "2=refuse", "--misbehave-boxes", "3=silent"});
    // The file holds a comment line, a trailing comment, a blank line, CB-9 with no box and a
    // repeated CB-1, yet the tests expect exactly five records in file order, so the CLI must skip
    // comments and blanks and drop the repeat.
    serials = QString::fromStdString(
        FileWith(dir, "serials.txt", "# the shop's boxes\nCB-1\nCB-2\nCB-3  # the quiet one\n\nCB-4\nCB-9\nCB-1\n"));
  }
  // A null sim means the broker never started, so this is false then as well.
  bool Ready() const { return sim && sim->ready(); }
  // Simulator output first when there is one, then the broker's log, for failure messages.
  std::string Log() const { return (sim ? sim->Output() : std::string()) + broker.Log(); }

  std::string address;
  mqtttest::MosquittoBroker broker;
  // Declared after broker, so it is destroyed before it: the boxes go down before their broker.
  std::unique_ptr<testsupport::Boxsim> sim;
  // Holds serials.txt and every other file the tests write through FileWith; it lives as long as
  // the fleet.
  testsupport::TempDir dir;
  QString serials;
};

// Output that is not a JSON array yields an empty array, which the size assertions then catch.
QJsonArray Records(const clitest::CliResult& r) { return QJsonDocument::fromJson(r.out).array(); }

}  // namespace

TEST(CliFleetBroker, StatusAndApplyBySerialGiveTheAddressFormsRecords) {
  BrokerFleet f("127.0.30.20", "127.0.30.21");
  ASSERT_TRUE(f.Ready()) << f.Log();
  const QString& serials = f.serials;
  // Spelt here with its port; the later tests give the broker's address alone.
  const QString broker = QStringLiteral("127.0.30.20:61613");
  const struct {
    QStringList args;
    int exitCode;
    // Per serial in file order (CB-1, CB-2, CB-3, CB-4, CB-9): ok, and a
    // word of the state or outcome.
    std::vector<std::pair<bool, const char*>> rows;
  } cases[] = {
      {{"fleet", "status", "--serials", serials, "--broker", broker, "--format", "json"},
       1,
       {{true, "answering"},
        {false, "not answering"},
        {false, "not answering"},
        {true, "answering"},
        {false, "not answering"}}},
      {{"fleet", "apply", "set_heartbeat", "1", "--serials", serials, "--broker", broker, "--format", "json"},
       1,
       {{true, "answered"}, {false, "refused"}, {false, "not answered"}, {true, "answered"}, {false, "not answered"}}},
  };
  for (const auto& c : cases) {
    const auto r = RunCli(c.args, 30000);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
    const QJsonArray records = Records(r);
    // Five records for six serial lines shows that the repeated CB-1 gives no second row.
    ASSERT_EQ(records.size(), qsizetype(c.rows.size())) << r.out.toStdString() << r.err.toStdString();
    // Records are matched by position, so the CLI must keep the serial file's order.
    const char* serial[] = {"CB-1", "CB-2", "CB-3", "CB-4", "CB-9"};
    for (qsizetype i = 0; i < records.size(); ++i) {
      const QJsonObject o = records[i].toObject();
      const auto& [ok, word] = c.rows[std::size_t(i)];
      EXPECT_EQ(o.value("serial").toString(), QLatin1String(serial[i]));
      // Rows reached through the broker carry an empty address and link "internet"; rows reached
      // by address carry "network" instead, as the next test checks.
      EXPECT_EQ(o.value("address").toString(), QString());
      EXPECT_EQ(o.value("link").toString(), QStringLiteral("internet"));
      EXPECT_EQ(o.value("ok").toBool(), ok) << serial[i];
      // Status records carry "state" and apply records carry "outcome", so reading whichever is
      // present lets one loop cover both cases.
      const QString said = o.contains("outcome") ? o.value("outcome").toString() : o.value("state").toString();
      EXPECT_EQ(said, QLatin1String(word)) << serial[i] << " " << c.args.join(' ').toStdString();
    }
  }
  // The status run sends no set_heartbeat, so the whole count comes from the apply run.
  int sent = 0;
  for (const std::string& req : f.sim->Requests()) sent += req.find("set_heartbeat") != std::string::npos;
  EXPECT_EQ(sent, 4) << "CB-1..CB-4 got the setting, the refusing and the silent one too; CB-9 is nowhere";
}

TEST(CliFleetBroker, RowsBySerialAndByAddressRunTogether) {
  BrokerFleet f("127.0.30.25", "127.0.30.26");
  ASSERT_TRUE(f.Ready()) << f.Log();
  // hosts.txt names the simulator's own address, where CB-1 sits. CB-1 is reached directly by
  // address while good.txt reaches CB-4 through the broker, and the expected pair below bears this
  // out.
  const QString hosts = QString::fromStdString(FileWith(f.dir, "hosts.txt", "127.0.30.26\n"));
  const QString good = QString::fromStdString(FileWith(f.dir, "good.txt", "CB-4\n"));
  const auto r =
      RunCli({"fleet", "status", "--hosts", hosts, "--serials", good, "--broker", "127.0.30.25", "--format", "json"});
  // Exit 0 because both rows come from boxes that behave: CB-1 and CB-4.
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonArray records = Records(r);
  ASSERT_EQ(records.size(), 2) << r.out.toStdString();
  // In the table, the row by serial keeps its cells under their headings.
  const auto table = RunCli({"fleet", "status", "--hosts", hosts, "--serials", good, "--broker", "127.0.30.25"});
  // A header line plus one row per box gives three lines.
  const QStringList lines = QString::fromUtf8(table.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 3) << table.out.toStdString();
  // Each row's serial must start at the column of the "serial" heading, whether the row came by
  // address or by serial. A row by serial, with no address, must still pad the columns before it.
  EXPECT_EQ(lines[1].indexOf(QLatin1String("CB-")), lines[0].indexOf(QLatin1String("serial")))
      << table.out.toStdString();
  EXPECT_EQ(lines[2].indexOf(QLatin1String("CB-")), lines[0].indexOf(QLatin1String("serial")))
      << table.out.toStdString();
  QStringList seen;
  for (const QJsonValue& v : records)
    seen << v.toObject().value("link").toString() + QLatin1Char(' ') + v.toObject().value("serial").toString();
  // Sorted so the check does not depend on which source's row is printed first.
  seen.sort();
  EXPECT_EQ(seen, QStringList({"internet CB-4", "network CB-1"}));
}

TEST(CliFleetBroker, BrokerOptionsAndTheirErrors) {
  BrokerFleet f("127.0.30.50", "127.0.30.51");
  ASSERT_TRUE(f.Ready()) << f.Log();
  const char* const kBroker = "127.0.30.50";
  testsupport::TempDir& dir = f.dir;
  // Only the right file's password gets the first case an answer; the wrong one makes the broker
  // refuse, which shows up in the record as "did not accept".
  const QString wrong = QString::fromStdString(FileWith(dir, "wrong.pw", "not-the-password\n"));
  const QString right = QString::fromStdString(FileWith(dir, "right.pw", "xyr@mqtt-password-00001\n"));
  // The slash in the second line fails the serial check; the usage error names the line and quotes
  // its text.
  const QString bad = QString::fromStdString(FileWith(dir, "bad.txt", "CB-1\nCB/2\n"));
  const QString one = QString::fromStdString(FileWith(dir, "one.txt", "CB-1\n"));
  // Exit 1 is a broker failure reported in the records; exit 2 is a usage error caught from the
  // arguments or files.
  const struct {
    QStringList args;
    int exitCode;
    const char* inOutput;
  } cases[] = {
      {{"fleet", "status", "--serials", one, "--broker", kBroker, "--broker-user", "xyr", "--broker-password-file",
        right, "--format", "csv"},
       0,
       "CB-1"},
      {{"fleet", "status", "--serials", one, "--broker", kBroker, "--broker-user", "xyr", "--broker-password-file",
        wrong, "--format", "json"},
       1,
       "did not accept"},
      {{"fleet", "status", "--serials", one, "--broker", "127.0.30.55", "--format", "json"}, 1, "cannot be reached"},
      {{"fleet", "status", "--serials", bad, "--broker", kBroker}, 2, "line 2: \"CB/2\""},
      {{"fleet", "status", "--serials", one, "--broker", "127.0.30.50:http"}, 2, "HOST:PORT"},
      {{"fleet", "status", "--serials", one, "--broker-user", "xyr"}, 2, "go together"},
      {{"fleet", "status", "--hosts", one, "--broker", kBroker}, 2, "go with --serials"},
  };
  // The cases cover a port-less broker that answers, a wrong password, an address with no broker,
  // a bad serial, a non-numeric port, --broker-user without --broker, and --broker with --hosts
  // alone.
  for (const auto& c : cases) {
    const auto r = RunCli(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString() << "\n" << r.err.toStdString();
    // Both streams are searched, since records go to stdout and usage errors to stderr.
    EXPECT_TRUE((r.out + r.err).contains(c.inOutput)) << c.args.join(' ').toStdString() << "\n"
                                                      << r.out.toStdString() << r.err.toStdString();
  }
}

TEST(CliFleetBroker, TlsToTheBrokerWithItsRecordsAndItsErrors) {
  // The broker is started by hand here because its TLS files must first be made, with a
  // certificate for IP 127.0.38.10.
  testsupport::TempDir dir;
  mqtttest::TlsFiles tls;
  std::string why;
  ASSERT_TRUE(mqtttest::MakeTlsFiles(dir, "IP:127.0.38.10", tls, why)) << why;
  mqtttest::MosquittoBroker broker;
  ASSERT_TRUE(broker.StartWithTls("127.0.38.10", tls, {"127.0.38.10"})) << broker.Log();
  // The box keeps to the broker's plain listener, as boxes do.
  testsupport::Boxsim sim("127.0.38.11", {"--boxes", "1", "--serial", "CT", "--broker", "127.0.38.10"});
  ASSERT_TRUE(sim.ready()) << sim.Output();
  // Waiting for the box's subscription keeps the first case from asking before CT can answer.
  ASSERT_TRUE(broker.WaitForSubscription("CT")) << broker.Log();
  const QString one = QString::fromStdString(FileWith(dir, "one.txt", "CT\n"));
  const QString ca = QString::fromStdString(tls.ca);
  // A CA the broker's certificate does not chain to, so the second case gets "certificate not
  // trusted".
  const QString otherCa = QString::fromStdString(tls.otherCa);
  const struct {
    QStringList args;
    int exitCode;
    const char* state;    // the record's state or, for apply, outcome; nullptr: no record
    // An empty inError is contained in any text, so that case checks nothing about the error.
    const char* inError;  // in the record's error, or on stderr for a usage error
  } cases[] = {
      // No port: 8883, TLS's own.
      {{"fleet", "status", "--serials", one, "--broker", "127.0.38.10", "--tls-ca", ca, "--format", "json"},
       0,
       "answering",
       ""},
      {{"fleet", "status", "--serials", one, "--broker", "127.0.38.10", "--tls-ca", otherCa, "--format", "json"},
       1,
       "not answering",
       "certificate not trusted"},
      {{"fleet", "apply", "set_heartbeat", "1", "--serials", one, "--broker", "127.0.38.10:61613", "--tls-ca", ca,
        "--format", "json"},
       1,
       "not answered",
       "TLS handshake failed"},
      {{"fleet", "status", "--serials", one, "--broker", "127.0.38.10", "--tls-ca",
        QString::fromStdString(dir.File("none.pem"))},
       2,
       nullptr,
       "none.pem"},
      {{"fleet", "status", "--hosts", one, "--tls-ca", ca}, 2, nullptr, "go with --serials"},
  };
  // The third case points TLS at port 61613, the plain listener, so the handshake fails. The
  // fourth names a CA file that does not exist, and the fifth pairs --tls-ca with --hosts alone.
  for (const auto& c : cases) {
    const auto r = RunCli(c.args);
    SCOPED_TRACE(c.args.join(' ').toStdString() + "\n" + r.out.toStdString() + r.err.toStdString());
    EXPECT_EQ(r.exitCode, c.exitCode);
    // Usage errors produce no record: only stderr is checked, and the loop moves on.
    if (!c.state) {
      EXPECT_TRUE(r.err.contains(c.inError));
      continue;
    }
    const QJsonArray records = Records(r);
    ASSERT_EQ(records.size(), 1);
    const QJsonObject o = records[0].toObject();
    EXPECT_EQ(o.value("serial").toString(), QStringLiteral("CT"));
    // Status records are read by "state", apply records by "outcome".
    EXPECT_EQ(o.value(o.contains("outcome") ? "outcome" : "state").toString(), QLatin1String(c.state));
    EXPECT_TRUE(o.value("error").toString().contains(QLatin1String(c.inError)));
  }
}
