// The fleet's pieces without boxes: settings from the CLI's words, address
// and serial lists, the broker's settings file, status replies, and the
// records of the export.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "fleet/AddressList.h"
#include "fleet/BoxTarget.h"
#include "fleet/BrokerFile.h"
#include "fleet/FleetExport.h"
#include "fleet/FleetSetting.h"
#include "fleet/FleetTable.h"
#include "fleet/StatusText.h"
#include "links/mqtt/MqttLink.h"

using namespace fleet;

namespace {

// Each case gives a command with its words and the text it is expected to describe itself as, or
// nullptr where the command must be refused.
TEST(FleetSetting, ParsesTheCommandsThatMayGoToManyBoxes) {
  struct Case {
    const char* command;
    QStringList args;
    const char* described;  // nullptr: refused
  };
  // Accepted cases sit next to refused ones at the edges: 30 is taken for set_recvtimeout but 256
  // is not, 7 for set_autoreboot but 8 is not, and set_usb_port needs exactly four non-zero ports.
  const Case cases[] = {
      {"set_recvtimeout", {"30"}, "set_recvtimeout 30"},
      {"set_recvtimeout", {"256"}, nullptr},
      {"set_autoreboot", {"7"}, "set_autoreboot 7"},
      {"set_autoreboot", {"8"}, nullptr},
      {"set_mDNS_enable", {"1"}, "set_mDNS_enable 1"},
      {"set_printmode", {"2"}, "set_printmode 2"},
      {"set_heartbeat", {"0"}, "set_heartbeat 0"},
      {"set_heartbeat", {"on"}, nullptr},
      {"set_heartbeat", {}, nullptr},
      {"set_usb_port", {"9100", "9101", "9102", "9103"}, "set_usb_port 9100 9101 9102 9103"},
      {"set_usb_port", {"9100", "9101", "9102"}, nullptr},
      {"set_usb_port", {"9100", "9101", "9102", "0"}, nullptr},
      {"set_system_name", {"Front"}, nullptr},  // names stay per box
      {"reboot", {}, nullptr},
  };
  for (const Case& c : cases) {
    const auto parsed = ParseSetting(QLatin1String(c.command), c.args);
    if (c.described) {
      // The refusal text is printed when a setting expected to pass is refused.
      ASSERT_TRUE(std::holds_alternative<FleetSetting>(parsed))
          << c.command << ": " << std::get<QString>(parsed).toStdString();
      EXPECT_EQ(Describe(std::get<FleetSetting>(parsed)), QLatin1String(c.described));
      // Every setting that may go to many boxes needs the box restarted.
      EXPECT_TRUE(NeedsRestart(std::get<FleetSetting>(parsed).kind));
    } else {
      // A refusal is a text naming the command.
      ASSERT_TRUE(std::holds_alternative<QString>(parsed)) << c.command;
      EXPECT_TRUE(std::get<QString>(parsed).contains(QLatin1String(c.command)))
          << std::get<QString>(parsed).toStdString();
    }
  }
}

TEST(FleetAddressList, TakesAddressesAndNamesAndReportsBadLinesByNumber) {
  const AddressList list =
      ReadAddressList(QStringLiteral("# shop floor\r\n127.0.20.1\n\n  box-7.lan   # by "
                                     "name\n127.0.20.1\n10.0.0.300\n10.0.0.1 10.0.0.2\nhttp://x\n1.2.3\n"));
  EXPECT_EQ(list.addresses, (QStringList{QStringLiteral("127.0.20.1"), QStringLiteral("box-7.lan")}));
  ASSERT_EQ(list.bad.size(), 4u);
  EXPECT_EQ(list.bad[0].line, 6);
  EXPECT_EQ(list.bad[1].line, 7);
  EXPECT_EQ(list.bad[1].why, QStringLiteral("one address per line"));
  EXPECT_EQ(list.bad[3].line, 9);
  EXPECT_EQ(DescribeBadLines({list.bad[0]}),
            QStringLiteral("line 6: \"10.0.0.300\": not an IPv4 address or host name"));

  // A missing file gives false and an error naming the path.
  AddressList none;
  QString error;
  EXPECT_FALSE(ReadAddressFile(QStringLiteral("/nonexistent/boxes.txt"), none, error));
  EXPECT_TRUE(error.contains(QLatin1String("/nonexistent/boxes.txt"))) << error.toStdString();
}

TEST(FleetSerialList, TakesSerialsAsTopicsTakeThemAndKeysTheirRowsApartFromAddresses) {
  const AddressList list = ReadSerialList(QStringLiteral("# shop 1\r\nSN-001\n  SN-002  # desk\nSN/3\nSN+4\n"
                                                         "SN 5\nSN-001\n") +
                                          QString(kMaxSerialLength + 1, QLatin1Char('x')) + QStringLiteral("\n"));
  EXPECT_EQ(list.addresses, QStringList({"SN-001", "SN-002"}));
  std::vector<int> badLines;
  for (const BadLine& b : list.bad) badLines.push_back(b.line);
  EXPECT_EQ(badLines, (std::vector<int>{4, 5, 6, 8}));

  // A row by serial and a row by address of the same box are two rows, each
  // asked its own way.
  FleetTable table;
  // A serial row is keyed as "@" plus the serial, so it cannot collide with an address row; adding
  // the same serial again is refused.
  EXPECT_TRUE(table.Add(SerialTarget(QStringLiteral("SN-001"))));
  EXPECT_TRUE(table.Add(QStringLiteral("10.0.0.7")));
  EXPECT_FALSE(table.Add(SerialTarget(QStringLiteral("SN-001"))));
  EXPECT_EQ(table.Targets(), QStringList({"@SN-001", "10.0.0.7"}));
  // A row by serial is asked over the Internet link, a row by address over the network link.
  EXPECT_EQ(table.Find(QStringLiteral("@SN-001"))->link, protocol::LinkKind::Internet);
  EXPECT_EQ(table.Find(QStringLiteral("@SN-001"))->serial, QStringLiteral("SN-001"));
  EXPECT_EQ(table.Find(QStringLiteral("10.0.0.7"))->link, protocol::LinkKind::Network);
}

TEST(FleetBrokerFile, KeepsTheBrokerAndFallsBackToTheBuiltInOne) {
  const QTemporaryDir dir;
  // The subfolder does not exist yet, so writing must create it.
  const QString path = dir.filePath(QStringLiteral("sub/broker.conf"));
  const links::BrokerSettings builtIn = links::DefaultBrokerSettings();
  // With no file at all, the built-in broker's settings come back.
  EXPECT_EQ(ReadBrokerFile(path).host, builtIn.host) << "no file: the built-in broker";
  // The password holds '=', ';' and '#', and the CA path a space; all must come back unchanged.
  ASSERT_TRUE(WriteBrokerFile(path, {QStringLiteral("broker.example.net"), 9883, "shop", "pa=ss;#word",
                                     QStringLiteral("/etc/ssl/shop ca.pem")}));
  const links::BrokerSettings read = ReadBrokerFile(path);
  EXPECT_EQ(read.host, QStringLiteral("broker.example.net"));
  EXPECT_EQ(read.PortToUse(), 9883);
  EXPECT_EQ(read.user, QByteArray("shop"));
  EXPECT_EQ(read.password, QByteArray("pa=ss;#word"));
  EXPECT_EQ(read.caFile, QStringLiteral("/etc/ssl/shop ca.pem"));
  // Without a port, the usual one: TLS's with a CA file, the plain one without.
  ASSERT_TRUE(WriteBrokerFile(path, {QStringLiteral("broker.example.net"), 0, "shop", "pw", QStringLiteral("ca.pem")}));
  EXPECT_EQ(ReadBrokerFile(path).PortToUse(), links::kBrokerTlsPort);
  ASSERT_TRUE(WriteBrokerFile(path, {QStringLiteral("broker.example.net"), 0, "shop", "pw"}));
  EXPECT_EQ(ReadBrokerFile(path).caFile, QString()) << "TLS off again";
  EXPECT_EQ(ReadBrokerFile(path).PortToUse(), links::MqttLinkConfig::kBrokerPort);
#ifndef _WIN32
  // Windows keeps a user's application data private through the folder's
  // access list; Qt's permission bits there only mirror the read-only flag.
  EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
#endif

  // A user without a password is no account: the built-in one stays.
  QFile half(dir.filePath(QStringLiteral("half.conf")));
  // A hand-written file whose port is beyond 65535 and whose user has no password.
  ASSERT_TRUE(half.open(QIODevice::WriteOnly));
  half.write("[broker]\nhost=10.1.2.3\nport=99999\nuser=lonely\n");
  half.close();
  const links::BrokerSettings partial = ReadBrokerFile(half.fileName());
  EXPECT_EQ(partial.host, QStringLiteral("10.1.2.3"));
  // The out-of-range port and the half account both give way to the built-in values, while the
  // host is still taken from the file.
  EXPECT_EQ(partial.port, builtIn.port);
  EXPECT_EQ(partial.user, builtIn.user);
}

TEST(FleetStatusText, ReadsSystemInfoAndTellsRefusalsAndJunkApart) {
  BoxStatus s;
  // An empty result means success. usb1 has no info and is skipped, leaving two printers; usb2's
  // port comes as a number and is kept as text; MFG and MDL combine into "HP LaserJet 1020", but a
  // model already starting with its maker stays "Brother HL-L2350DW".
  EXPECT_FALSE(ReadSystemInfo(R"({"name":"A","software":"1.2","mqtt":{"dvsno":"SN1"},
      "usb0":{"info":"MFG:HP;MDL:LaserJet 1020;","port":"9100"},"usb1":{"info":"","port":"9101"},
      "usb2":{"info":"MFG:Brother;MDL:Brother HL-L2350DW;","port":9102}})",
                              s));
  EXPECT_EQ(s.serial, QStringLiteral("SN1"));
  ASSERT_EQ(s.printers.size(), 2u);
  EXPECT_EQ(s.printers[0].model, QStringLiteral("HP LaserJet 1020"));
  EXPECT_EQ(s.printers[1].usb, 2);
  EXPECT_EQ(s.printers[1].model, QStringLiteral("Brother HL-L2350DW"));
  EXPECT_EQ(s.printers[1].port, QStringLiteral("9102"));

  // A reply with ret -1 is a refusal, whose message carries the box's error text.
  const auto refused = ReadSystemInfo(R"({"ret":-1,"error":"busy"})", s);
  ASSERT_TRUE(refused);
  EXPECT_TRUE(refused->contains(QLatin1String("busy")));
  // Text that is not JSON, and an object without the expected fields, both give a message too.
  EXPECT_TRUE(ReadSystemInfo("not json", s));
  EXPECT_TRUE(ReadSystemInfo(R"({"name":"only"})", s));
  // A serial sent as a number keeps all its digits.
  EXPECT_FALSE(ReadSystemInfo(R"({"name":"A","software":"1","mqtt":{"dvsno":20230815004217}})", s));
  EXPECT_EQ(s.serial, QStringLiteral("20230815004217"));
  // A ret of 0 is not a refusal.
  EXPECT_FALSE(RefusalIn(R"({"ret":0})"));

  // Ports go by the box's own numbers in every record: the table's cell, CSV and JSON.
  BoxStatus ends;
  // Only usb0 and usb3 are present, so their numbers have to survive the gap.
  ASSERT_FALSE(ReadSystemInfo(R"({"name":"E","software":"1","usb0":{"info":"MDL:First;","port":"9100"},)"
                              R"("usb3":{"info":"MDL:Last;","port":"9103"}})",
                              ends));
  BoxRow row;
  row.printers = ends.printers;
  // Each printer becomes "USBn:port:model", joined with "; ".
  EXPECT_EQ(PrintersText(row.printers), QStringLiteral("USB0:9100:First; USB3:9103:Last"));
  EXPECT_TRUE(Cells(RecordOf(row), false).contains(QStringLiteral("USB0:9100:First; USB3:9103:Last")));
  const QJsonArray printers =
      QJsonDocument::fromJson(ToJson({row})).array()[0].toObject()[QLatin1String("printers")].toArray();
  ASSERT_EQ(printers.size(), 2);
  EXPECT_EQ(printers[0].toObject()[QLatin1String("usb")].toString(), QStringLiteral("USB0"));
  EXPECT_EQ(printers[1].toObject()[QLatin1String("usb")].toString(), QStringLiteral("USB3"));

  // Each interface becomes "name ip", with " (DHCP)" added when dhcp is 1, joined with ", ".
  EXPECT_EQ(ReadNetworkAddresses(R"({"eth0":{"dhcp":0,"ip":"10.0.0.5"},"wlan":{"dhcp":1,"ip":"10.1.0.9"}})"),
            QStringLiteral("eth0 10.0.0.5, wlan 10.1.0.9 (DHCP)"));
}

TEST(FleetExport, RecordsInCsvAndJsonCarryStateOutcomeAndPrinters) {
  FleetTable table;
  // A box only heard, whose name holds a comma and quotes, so the CSV has to quote it.
  table.Merge({{QStringLiteral("10.0.0.1"), QStringLiteral("Heard, \"quoted\""),
                QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC)}});
  table.Add(QStringLiteral("10.0.0.2"));
  table.Add(QStringLiteral("10.0.0.3"));
  BoxStatus answered;
  answered.ok = true;
  answered.name = QStringLiteral("Front");
  answered.serial = QStringLiteral("SN1");
  answered.software = QStringLiteral("1.2");
  answered.printers = {{0, QStringLiteral("HP LaserJet"), QStringLiteral("9100")}};
  table.SetStatus(QStringLiteral("10.0.0.2"), answered, QDateTime(QDate(2026, 1, 2), QTime(4, 0), Qt::UTC));
  BoxStatus deaf;
  deaf.reason = QStringLiteral("did not answer within 5 s");
  table.SetStatus(QStringLiteral("10.0.0.3"), deaf, QDateTime::currentDateTimeUtc());

  // CSV lines end in CRLF; the split drops the empty piece after the last one.
  const QString csv = QString::fromUtf8(ToCsv(table.Rows()));
  const QStringList lines = csv.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines[0], QStringLiteral("address,ok,state,name,serial,software,link,addresses,printers,last_heard,error"));
  // The name is quoted and its quotes doubled; a box never asked has state and error "not asked",
  // but keeps the time it was heard.
  EXPECT_EQ(lines[1], QStringLiteral("10.0.0.1,false,not asked,\"Heard, \"\"quoted\"\"\",,,network,,,"
                                     "2026-01-02T03:04:05Z,not asked"));
  EXPECT_EQ(lines[2], QStringLiteral("10.0.0.2,true,answering,Front,SN1,1.2,network,,USB0:9100:HP LaserJet,"
                                     "2026-01-02T04:00:00Z,"));
  // A failed status leaves last_heard empty, even though SetStatus was given the current time.
  EXPECT_EQ(lines[3], QStringLiteral("10.0.0.3,false,not answering,,,,network,,,,did not answer within 5 s"));

  // Each result gives outcome, message and whether a restart is needed.
  table.SetApplied(QStringLiteral("10.0.0.2"), {ApplyOutcome::Answered, {}, true});
  table.SetApplied(QStringLiteral("10.0.0.3"), {ApplyOutcome::NotAnswered, QStringLiteral("no reply"), false});
  const QJsonArray json = QJsonDocument::fromJson(ToJson(table.Rows())).array();
  ASSERT_EQ(json.size(), 3);
  EXPECT_FALSE(json[0].toObject().contains(QLatin1String("outcome")));  // nothing was sent to it
  const QJsonObject second = json[1].toObject();
  EXPECT_TRUE(second.value(QLatin1String("ok")).toBool());
  EXPECT_EQ(second.value(QLatin1String("outcome")).toString(), QStringLiteral("answered"));
  EXPECT_TRUE(second.value(QLatin1String("restart_needed")).toBool());
  EXPECT_EQ(second.value(QLatin1String("printers")).toArray()[0].toObject().value(QLatin1String("model")).toString(),
            QStringLiteral("HP LaserJet"));
  const QJsonObject third = json[2].toObject();
  EXPECT_FALSE(third.value(QLatin1String("ok")).toBool());
  EXPECT_EQ(third.value(QLatin1String("error")).toString(), QStringLiteral("no reply"));
  EXPECT_EQ(third.value(QLatin1String("outcome")).toString(), QStringLiteral("not answered"));
}

TEST(AddressList, AddressesSortByNumberAndNamesAfterThem) {
  QStringList addresses{QStringLiteral("10.0.0.10"), QStringLiteral("box.local"), QStringLiteral("10.0.0.2"),
                        QStringLiteral("9.255.0.1"), QStringLiteral("10.0.0.1")};
  SortAddresses(addresses);
  EXPECT_EQ(addresses, (QStringList{QStringLiteral("9.255.0.1"), QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2"),
                                    QStringLiteral("10.0.0.10"), QStringLiteral("box.local")}));
}

}  // namespace
