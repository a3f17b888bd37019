#include <gtest/gtest.h>

#include "FakePageView.h"
#include "settings/NetworkReader.h"
#include "settings/SysInfoReader.h"
#include "util/JsonRead.h"

using settings::SecToString;
using settings::Set_Network_Value;
using settings::Set_SysInfo_Value;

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

TEST(SysInfoReader, FillsEveryField) {
  FakePageView v;
  Set_SysInfo_Value(QString::fromUtf8(kFullInfo), v);
  EXPECT_EQ(v.texts["edt_name"], QStringLiteral("Box"));
  EXPECT_EQ(v.texts["edt_version"], QStringLiteral("20220331.1 SN42"));
  EXPECT_EQ(v.texts["edt_runtime"], QStringLiteral("Run: 1 days 1 hours 1 minutes 1 seconds"));
  EXPECT_EQ(v.texts["edt_recv_timeout"], QStringLiteral("30"));
  EXPECT_EQ(v.indexes["cbb_restart"], 3);
  EXPECT_EQ(v.indexes["cbb_mdns"], 1);
  EXPECT_EQ(v.texts["edt_eth0"], QStringLiteral("192.168.1.100 | 00:11:22:33:44:55"));
  EXPECT_EQ(v.texts["edt_eth1"], QStringLiteral(" | 00:11:22:33:44:56"));
  EXPECT_TRUE(v.shown["pnl_eth1"]);
  EXPECT_FALSE(v.shown["pnl_wlan_conf"]);
  EXPECT_FALSE(v.shown["pnl_wifi"]);
  EXPECT_EQ(v.texts["edt_4g"], QStringLiteral("10.0.0.2 | m4"));
  EXPECT_EQ(v.texts["edt_usb1"], QStringLiteral("[9100] Not connected"));
  EXPECT_EQ(v.texts["edt_usb2"], QStringLiteral("[9101] MFG:X;MDL:Y;"));
  EXPECT_EQ(v.texts["edt_usb3"], QStringLiteral("[9102] Not connected"));  // a numeric port is taken as text
}

TEST(SysInfoReader, StopsAndSkipsAsTheFieldsRequire) {
  // Not JSON: nothing changes, no error.
  FakePageView quiet;
  quiet.texts["edt_name"] = "old";
  Set_SysInfo_Value(QString(), quiet);
  Set_SysInfo_Value(QStringLiteral("garbage"), quiet);
  EXPECT_EQ(quiet.texts["edt_name"], QStringLiteral("old"));

  // Optional fields missing or unreadable: those controls keep their values.
  FakePageView skip;
  skip.texts["edt_runtime"] = "kept";
  skip.texts["edt_recv_timeout"] = "0";
  skip.indexes["cbb_restart"] = 2;
  QString doc = QString::fromUtf8(kFullInfo);
  doc.replace(QStringLiteral("\"runtime\":90061,"), QString())
      .replace(QStringLiteral("\"recvtimeout\":30"), QStringLiteral("\"recvtimeout\":null"))
      .replace(QStringLiteral("\"reboot\":3"), QStringLiteral("\"reboot\":\"x\""))
      .replace(QStringLiteral("\"mDNS\":1"), QStringLiteral("\"mDNS\":9"));
  Set_SysInfo_Value(doc, skip);
  EXPECT_EQ(skip.texts["edt_runtime"], QStringLiteral("kept"));
  EXPECT_EQ(skip.texts["edt_recv_timeout"], QStringLiteral("0"));
  EXPECT_EQ(skip.indexes["cbb_restart"], 2);
  EXPECT_EQ(skip.indexes["cbb_mdns"], -1);  // outside the list: no selection
  EXPECT_EQ(skip.texts["edt_usb3"], QStringLiteral("[9102] Not connected"));

  // A required field of the wrong kind stops the filling right there.
  FakePageView stop;
  doc = QString::fromUtf8(kFullInfo).replace(QStringLiteral("\"software\":\"20220331.1\""),
                                             QStringLiteral("\"software\":20220331"));
  EXPECT_THROW(Set_SysInfo_Value(doc, stop), Json::JsonError);
  EXPECT_EQ(stop.texts["edt_name"], QStringLiteral("Box"));
  EXPECT_FALSE(stop.texts.contains("edt_version"));
  EXPECT_FALSE(stop.texts.contains("edt_eth0"));

  // Without eth1 the ETH1 section hides and its line keeps its text.
  FakePageView noEth1;
  noEth1.texts["edt_eth1"] = "before";
  doc = QString::fromUtf8(kFullInfo).replace(QStringLiteral("\"eth1\":{\"ip\":\"\",\"mac\":\"00:11:22:33:44:56\"},"),
                                             QString());
  Set_SysInfo_Value(doc, noEth1);
  EXPECT_FALSE(noEth1.shown["pnl_eth1"]);
  EXPECT_EQ(noEth1.texts["edt_eth1"], QStringLiteral("before"));
  // An explicit null is the same as no second port.
  FakePageView nullEth1;
  doc = QString::fromUtf8(kFullInfo).replace(QStringLiteral("\"eth1\":{\"ip\":\"\",\"mac\":\"00:11:22:33:44:56\"}"),
                                             QStringLiteral("\"eth1\":null"));
  Set_SysInfo_Value(doc, nullEth1);
  EXPECT_FALSE(nullEth1.shown["pnl_eth1"]);
  EXPECT_EQ(nullEth1.texts["edt_4g"], QStringLiteral("10.0.0.2 | m4"));

  // A list at the top level is an error at the first use.
  FakePageView list;
  EXPECT_THROW(Set_SysInfo_Value(QStringLiteral("[1,2]"), list), Json::JsonError);
}

TEST(NetworkReader, FillsSectionsAndShowsTheGatewayAsDns) {
  FakePageView v;
  v.itemCounts["cbb_eth0_dhcp"] = v.itemCounts["cbb_eth1_dhcp"] = v.itemCounts["cbb_wlan_dhcp"] = 2;
  v.texts["edt_eth1_ip"] = "untouched";
  Set_Network_Value(QStringLiteral(R"({"eth0":{"dhcp":1,"ip":"10.0.0.5","mask":"255.0.0.0","gateway":"10.0.0.1"},
     "wlan":{"dhcp":"0","ip":"192.168.4.2","mask":"255.255.255.0","gateway":"192.168.4.1"}})"),
                    v);
  EXPECT_EQ(v.indexes["cbb_eth0_dhcp"], 1);
  EXPECT_EQ(v.texts["edt_eth0_ip"], QStringLiteral("10.0.0.5"));
  EXPECT_EQ(v.texts["edt_eth0_mask"], QStringLiteral("255.0.0.0"));
  EXPECT_EQ(v.texts["edt_eth0_gw"], QStringLiteral("10.0.0.1"));
  EXPECT_EQ(v.texts["edt_eth0_dns"], QStringLiteral("10.0.0.1"));
  EXPECT_EQ(v.texts["edt_eth1_ip"], QStringLiteral("untouched"));
  EXPECT_EQ(v.indexes["cbb_wlan_dhcp"], 0);
  EXPECT_EQ(v.texts["edt_wlan_dns"], QStringLiteral("192.168.4.1"));

  FakePageView bad;
  EXPECT_THROW(Set_Network_Value(QString(), bad), Json::JsonError);
  EXPECT_THROW(Set_Network_Value(QStringLiteral(R"({"eth0":{"dhcp":0,"ip":"1.2.3.4","mask":"m","gateway":"g"}})"), bad),
               Json::JsonError);  // wlan is required
  EXPECT_EQ(bad.texts["edt_eth0_ip"], QStringLiteral("1.2.3.4"));
}
