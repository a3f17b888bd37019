// The backend's device URI: what it accepts, and that it writes what it reads.
#include <gtest/gtest.h>

#include "links/net/DeviceUri.h"

using links::DeviceUri;
using links::ParseDeviceUri;

// Each accepted case must give exactly the listed fields and format back to the very string it
// came from, so the table also fixes the one written form: host before mac, mac in upper case with
// colons, and no query when both are empty.
TEST(DeviceUri, ReadsItsOwnFormAndRefusesTheRest) {
  struct Case {
    const char* uri;
    bool ok;
    const char* serial;
    int port;
    const char* host;
    // Left empty by cases without a hardware address, which must then read back as empty.
    const char* mac = "";
  };
  // Refused forms include an IPv6 host, a repeated or unknown query key, a hardware address short
  // of six groups or with a non-hex digit, another scheme, an empty serial, a missing, zero, too
  // large or non-numeric port, and a space, semicolon or quote in serial or host.
  const Case cases[] = {
      {"ruze3://RZ3A230815004217/9100?host=192.168.1.100", true, "RZ3A230815004217", 9100, "192.168.1.100"},
      {"ruze3://box-1_a/1", true, "box-1_a", 1, ""},
      {"ruze3://SN/65535?host=printer.example.net", true, "SN", 65535, "printer.example.net"},
      {"ruze3://SN/9100?host=10.0.0.7&mac=00:1A:2B:3C:4D:5E", true, "SN", 9100, "10.0.0.7", "00:1A:2B:3C:4D:5E"},
      {"ruze3://SN/9100?mac=00:1A:2B:3C:4D:5E", true, "SN", 9100, "", "00:1A:2B:3C:4D:5E"},
      // Reached over IPv4 only: a queue for an IPv6 host is refused when it is made.
      {"ruze3://SN/9100?host=fe80::1", false, "", 0, ""},
      {"ruze3://SN/9100?host=a&host=b", false, "", 0, ""},
      {"ruze3://SN/9100?host=a&mac=00:1A:2B:3C:4D", false, "", 0, ""},
      {"ruze3://SN/9100?host=a&mac=00:1A:2B:3C:4D:5G", false, "", 0, ""},
      {"ruze3://SN/9100?host=a&mac=00:1A:2B:3C:4D:5E&mac=00:1A:2B:3C:4D:5E", false, "", 0, ""},
      {"ruze3://SN/9100?host=a&x=1", false, "", 0, ""},
      {"socket://192.168.1.100:9100", false, "", 0, ""},
      {"ruze3:///9100", false, "", 0, ""},
      {"ruze3://SN", false, "", 0, ""},
      {"ruze3://SN/", false, "", 0, ""},
      {"ruze3://SN/0", false, "", 0, ""},
      {"ruze3://SN/65536", false, "", 0, ""},
      {"ruze3://SN/91x0", false, "", 0, ""},
      {"ruze3://SN/9100?port=1", false, "", 0, ""},
      {"ruze3://S N/9100", false, "", 0, ""},
      {"ruze3://SN/9100?host=a;rm -rf", false, "", 0, ""},
      {"ruze3://SN/9100?host=a\"b", false, "", 0, ""},
  };
  for (const Case& c : cases) {
    const std::optional<DeviceUri> u = ParseDeviceUri(c.uri);
    ASSERT_EQ(u.has_value(), c.ok) << c.uri;
    if (!u) continue;
    EXPECT_EQ(u->serial, c.serial) << c.uri;
    EXPECT_EQ(u->port, c.port) << c.uri;
    EXPECT_EQ(u->host, c.host) << c.uri;
    EXPECT_EQ(u->hardwareAddress, c.mac) << c.uri;
    EXPECT_EQ(links::FormatDeviceUri(*u), c.uri);
  }
  // A 2000-character serial is refused; the exact length limit is not pinned here.
  EXPECT_FALSE(ParseDeviceUri("ruze3://" + std::string(2000, 'A') + "/9100"));
  // Written in either case and with either separator, read the one way.
  EXPECT_EQ(ParseDeviceUri("ruze3://SN/9100?mac=00-1a-2b-3c-4d-5e&host=h")->hardwareAddress, "00:1A:2B:3C:4D:5E");
}
