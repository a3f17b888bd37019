#include <gtest/gtest.h>

#include "settings/NetworkReader.h"
#include "settings/SysInfoReader.h"
#include "util/JsonRead.h"

using settings::NetworkSettings;
using settings::ReadNetworkSettings;
using settings::ReadSystemStatus;
using settings::SecToString;
using settings::SystemStatus;

namespace {

const char* kFullInfo = R"({"name":"Box","software":"20220331.1","mqtt":{"dvsno":"SN42"},"runtime":90061,
 "recvtimeout":30,"reboot":3,"mDNS":1,"printmode":0,"heartbeat":1,
 "eth0":{"ip":"192.168.1.100","mac":"00:11:22:33:44:55"},"eth1":{"ip":"","mac":"00:11:22:33:44:56"},
 "wlan":{"ip":"","mac":""},"4g":{"ip":"10.0.0.2","mac":"m4"},
 "usb0":{"info":"","port":"9103"},"usb1":{"info":"","port":"9100"},
 "usb2":{"info":"MFG:X;MDL:Y;","port":"9101"},"usb3":{"info":"","port":9102}})";

}  // namespace

TEST(SysInfoReader, RunTimeText) {
  EXPECT_EQ(SecToString(90061), QStringLiteral("Run: 1 days 1 hours 1 minutes 1 seconds"));
  EXPECT_EQ(SecToString(59), QStringLiteral("Run: 0 days 0 hours 0 minutes 59 seconds"));
  EXPECT_EQ(SecToString(0), QStringLiteral("Run: 0 days 0 hours 0 minutes 0 seconds"));
  EXPECT_EQ(SecToString(4294967295u), QStringLiteral("Run: 49710 days 6 hours 28 minutes 15 seconds"));
}

TEST(SysInfoReader, ReadsEveryField) {
  SystemStatus s;
  ReadSystemStatus(QString::fromUtf8(kFullInfo), s);
  EXPECT_EQ(s.name, QStringLiteral("Box"));
  EXPECT_EQ(s.version, QStringLiteral("20220331.1 SN42"));
  EXPECT_EQ(s.runTime, QStringLiteral("Run: 1 days 1 hours 1 minutes 1 seconds"));
  EXPECT_EQ(s.receiveTimeout, QStringLiteral("30"));
  EXPECT_EQ(s.autoRestart, 3);
  EXPECT_EQ(s.macDiscovery, 1);
  EXPECT_EQ(s.eth0, QStringLiteral("192.168.1.100 | 00:11:22:33:44:55"));
  EXPECT_EQ(s.eth1, QStringLiteral(" | 00:11:22:33:44:56"));
  EXPECT_EQ(s.hasEth1, true);
  EXPECT_EQ(s.hasWlan, false);
  EXPECT_EQ(s.wlan, QString());  // neither address: an empty line, not a lone " | "
  EXPECT_EQ(s.mobile, QStringLiteral("10.0.0.2 | m4"));
  EXPECT_EQ(s.usb[0], QStringLiteral("[9103] Not connected"));
  EXPECT_EQ(s.usb[1], QStringLiteral("[9100] Not connected"));
  EXPECT_EQ(s.usb[2], QStringLiteral("[9101] MFG:X;MDL:Y;"));
  EXPECT_EQ(s.usb[3], QStringLiteral("[9102] Not connected"));  // a numeric port is taken as text
}

TEST(SysInfoReader, StopsAndSkipsAsTheFieldsRequire) {
  // Not JSON: nothing read, no error.
  SystemStatus quiet;
  ReadSystemStatus(QString(), quiet);
  ReadSystemStatus(QStringLiteral("garbage"), quiet);
  EXPECT_FALSE(quiet.name);

  // Optional fields missing or unreadable: not read, so their controls keep their values.
  SystemStatus skip;
  QString doc = QString::fromUtf8(kFullInfo);
  doc.replace(QStringLiteral("\"runtime\":90061,"), QString())
      .replace(QStringLiteral("\"recvtimeout\":30"), QStringLiteral("\"recvtimeout\":null"))
      .replace(QStringLiteral("\"reboot\":3"), QStringLiteral("\"reboot\":\"x\""))
      .replace(QStringLiteral("\"mDNS\":1"), QStringLiteral("\"mDNS\":9"));
  ReadSystemStatus(doc, skip);
  EXPECT_FALSE(skip.runTime);
  EXPECT_FALSE(skip.receiveTimeout);
  EXPECT_FALSE(skip.autoRestart);
  EXPECT_EQ(skip.macDiscovery, 9);  // outside the list: the page shows no choice
  EXPECT_EQ(skip.usb[3], QStringLiteral("[9102] Not connected"));
  // A box without the first port still has the others read.
  SystemStatus noUsb0;
  ReadSystemStatus(
      QString::fromUtf8(kFullInfo).replace(QStringLiteral("\"usb0\":{\"info\":\"\",\"port\":\"9103\"},"), QString()),
      noUsb0);
  EXPECT_FALSE(noUsb0.usb[0]);
  EXPECT_EQ(noUsb0.usb[3], QStringLiteral("[9102] Not connected"));

  // A required field of the wrong kind stops the reading right there.
  SystemStatus stop;
  doc = QString::fromUtf8(kFullInfo).replace(QStringLiteral("\"software\":\"20220331.1\""),
                                             QStringLiteral("\"software\":20220331"));
  EXPECT_THROW(ReadSystemStatus(doc, stop), util::json::JsonError);
  EXPECT_EQ(stop.name, QStringLiteral("Box"));
  EXPECT_FALSE(stop.version);
  EXPECT_FALSE(stop.eth0);

  // Without eth1 the ETH1 section hides and its line is not read.
  SystemStatus noEth1;
  doc = QString::fromUtf8(kFullInfo).replace(QStringLiteral("\"eth1\":{\"ip\":\"\",\"mac\":\"00:11:22:33:44:56\"},"),
                                             QString());
  ReadSystemStatus(doc, noEth1);
  EXPECT_EQ(noEth1.hasEth1, false);
  EXPECT_FALSE(noEth1.eth1);
  // An explicit null is the same as no second port.
  SystemStatus nullEth1;
  doc = QString::fromUtf8(kFullInfo).replace(QStringLiteral("\"eth1\":{\"ip\":\"\",\"mac\":\"00:11:22:33:44:56\"}"),
                                             QStringLiteral("\"eth1\":null"));
  ReadSystemStatus(doc, nullEth1);
  EXPECT_EQ(nullEth1.hasEth1, false);
  EXPECT_EQ(nullEth1.mobile, QStringLiteral("10.0.0.2 | m4"));

  // A list at the top level is an error at the first use.
  SystemStatus list;
  EXPECT_THROW(ReadSystemStatus(QStringLiteral("[1,2]"), list), util::json::JsonError);
}

TEST(NetworkReader, ReadsSectionsAndTakesTheGatewayAsDns) {
  NetworkSettings n;
  ReadNetworkSettings(QStringLiteral(R"({"eth0":{"dhcp":1,"ip":"10.0.0.5","mask":"255.0.0.0","gateway":"10.0.0.1"},
     "wlan":{"dhcp":"0","ip":"192.168.4.2","mask":"255.255.255.0","gateway":"192.168.4.1"}})"),
                      n);
  ASSERT_TRUE(n.eth0 && n.wlan);
  EXPECT_EQ(n.eth0->dhcp, 1);
  EXPECT_EQ(n.eth0->ip, QStringLiteral("10.0.0.5"));
  EXPECT_EQ(n.eth0->mask, QStringLiteral("255.0.0.0"));
  EXPECT_EQ(n.eth0->gateway, QStringLiteral("10.0.0.1"));
  EXPECT_EQ(n.eth0->dns, QStringLiteral("10.0.0.1"));
  EXPECT_FALSE(n.eth1);  // its section keeps what it showed
  EXPECT_EQ(n.wlan->dhcp, 0);
  EXPECT_EQ(n.wlan->dns, QStringLiteral("192.168.4.1"));

  NetworkSettings bad;
  EXPECT_THROW(ReadNetworkSettings(QString(), bad), util::json::JsonError);
  EXPECT_THROW(
      ReadNetworkSettings(QStringLiteral(R"({"eth0":{"dhcp":0,"ip":"1.2.3.4","mask":"m","gateway":"g"}})"), bad),
      util::json::JsonError);  // wlan is required
  ASSERT_TRUE(bad.eth0);
  EXPECT_EQ(bad.eth0->ip, QStringLiteral("1.2.3.4"));
  EXPECT_FALSE(bad.wlan);
}
