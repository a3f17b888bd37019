// ruze3-cli as a user runs it: against boxsim, with its exit codes.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "Boxsim.h"
#include "CliCatalogue.h"
#include "CliRun.h"

using clitest::RunCli;

namespace {

QString Name(const QByteArray& doc) {
  return QJsonDocument::fromJson(doc).object().value(QStringLiteral("name")).toString();
}

TEST(Cli, CommandsAgainstABox) {
  testsupport::Boxsim box("127.0.9.1");
  ASSERT_TRUE(box.ready()) << box.Output();
  const QString host = QString::fromStdString(box.address());

  auto r = RunCli({"--host", host, "get_system_info"});
  EXPECT_EQ(r.exitCode, 0) << r.err.constData();
  const QString before = Name(r.out.trimmed());
  EXPECT_FALSE(before.isEmpty()) << r.out.constData();
  EXPECT_TRUE(r.out.endsWith('\n'));

  r = RunCli({"--host", host, "set_system_name", QStringLiteral("Lab \"7\"")});
  EXPECT_EQ(r.exitCode, 0) << r.err.constData();
  r = RunCli({"--host", host, "get_system_info"});
  EXPECT_EQ(Name(r.out), QStringLiteral("Lab \"7\""));

  // a record as one argument per field, negative numbers as values
  r = RunCli({"--host", host, "set_eth0_config", "0", "10.9.8.7", "255.0.0.0", "10.0.0.1", "10.0.0.1"});
  EXPECT_EQ(r.exitCode, 0) << r.err.constData();
  r = RunCli({"--host", host, "set_recvtimeout", "45"});
  EXPECT_EQ(r.exitCode, 0) << r.err.constData();
  r = RunCli({"--host", host, "system_reboot"});
  EXPECT_EQ(r.exitCode, 0) << r.err.constData();
  EXPECT_TRUE(r.out.isEmpty()) << "reboot has no reply text: " << r.out.constData();

  const std::vector<std::string> expected = {
      R"({"cmd":"get_system_info"})",
      R"({"cmd":"set_system_name","name":"Lab \"7\""})",
      R"({"cmd":"get_system_info"})",
      R"({"cmd":"set_eth0_config","dhcp":"0","ip":"10.9.8.7","mask":"255.0.0.0","gateway":"10.0.0.1","dns":"10.0.0.1"})",
      R"({"cmd":"set_recvtimeout","recvtimeout":"45"})",
      R"({"cmd":"reboot"})",
  };
  EXPECT_EQ(box.Requests(), expected);
}

TEST(Cli, UsageErrorsSendNothing) {
  testsupport::Boxsim box("127.0.9.2");
  ASSERT_TRUE(box.ready()) << box.Output();
  const QString host = QString::fromStdString(box.address());
  const QStringList rows[] = {
      {},
      {"--host", host},
      {"get_system_info"},  // no link
      {"--host", host, "no_such_command"},
      {"--host", host, "set_usb_port", "1", "2", "3"},  // too few
      {"--host", host, "set_printmode", "2x"},          // not a number
      {"--host", host, "set_printmode", "2147483648"},  // beyond 32 bits
      {"--host", host, "set_recvtimeout", "999"},       // beyond what the window and the fleet take
      {"--host", host, "set_recvtimeout", "-1"},
      {"--host", host, "set_usb_port", "9100", "9101", "9102", "0"},
      {"--host", host, "set_wlan_config", "2", "s", "p", "b", "0", "i", "m", "g", "d"},  // Boolean 0/1
      {"--bogus", "get_system_info"},
      {"--host", host, "--host", host, "get_system_info"},
      {"--host"},
      {"--host", host, "discover"},  // takes no link
      {"discover", "--seconds", "0"},
  };
  const auto limit = RunCli({"--host", host, "set_recvtimeout", "999"});
  EXPECT_TRUE(limit.err.contains("0..255")) << limit.err.constData();
  for (const auto& args : rows) {
    const auto r = RunCli(args);
    EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString() << ": " << r.err.constData();
    EXPECT_TRUE(r.out.isEmpty()) << args.join(' ').toStdString();
    EXPECT_FALSE(r.err.isEmpty()) << args.join(' ').toStdString();
  }
  EXPECT_TRUE(box.Requests().empty());
}

TEST(Cli, HelpListsEveryCommand) {
  const auto r = RunCli({"--help"});
  EXPECT_EQ(r.exitCode, 0);
  // Every command the program runs, with its arguments: a command added to
  // the catalogue shows in the help by itself.
  ASSERT_FALSE(cli::Catalogue().empty());
  for (const cli::CommandSpec& c : cli::Catalogue()) {
    const std::string line = "  " + cli::Usage(c) + "\n";
    EXPECT_TRUE(r.out.contains(line.c_str())) << line;
  }
  for (const char* line : {"--host ADDR", "discover [--seconds N]"}) EXPECT_TRUE(r.out.contains(line)) << line;
}

TEST(Cli, FailuresExitWithOne) {
  // nothing listens there: the tool's warning
  auto r = RunCli({"--host", "127.0.9.9", "get_system_info"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.contains("cannot be connected or is not in the same network segment")) << r.err.constData();
  EXPECT_TRUE(r.out.isEmpty());

  // the box closes without an answer: what happened, in the link's words
  testsupport::Boxsim box("127.0.9.3", {"--misbehave", "close"});
  ASSERT_TRUE(box.ready()) << box.Output();
  r = RunCli({"--host", QString::fromStdString(box.address()), "get_network_info"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.contains("The print server closed the connection without answering")) << r.err.constData();
  EXPECT_TRUE(r.out.isEmpty());

  // a box that takes the request and never answers: no empty line, exit 1
  testsupport::Boxsim silent("127.0.9.4", {"--misbehave", "silent"});
  ASSERT_TRUE(silent.ready()) << silent.Output();
  r = RunCli({"--host", QString::fromStdString(silent.address()), "get_system_info"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.contains("did not answer within 5 s.")) << r.err.constData();
  EXPECT_TRUE(r.out.isEmpty()) << r.out.constData();
}

}  // namespace
