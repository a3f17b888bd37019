// What a box says about itself, read one way from an announcement and from
// a get_system_info reply. The printer rows the wizard makes of it are in
// install/ui's PrinterRowsTest.
#include <gtest/gtest.h>

#include <QStringList>

#include "QStringPrint.h"
#include "protocol/AnnouncementReader.h"
#include "protocol/SystemInfo.h"
#include "util/JsonRead.h"

using protocol::BoxAnnouncement;
using protocol::ReadAnnouncement;

namespace {

// "ieee1284@port" per printer, joined by "|".
QString Printers(const BoxAnnouncement& box) {
  QStringList out;
  for (const protocol::AnnouncedPrinter& p : box.printers) out << p.ieee1284 + QLatin1Char('@') + p.port;
  return out.join(QLatin1Char('|'));
}

}  // namespace

TEST(AnnouncementReader, NameSerialAndCount) {
  struct Case {
    const char* payload;
    bool isObject;
    std::optional<QString> name;
    const char* serial;
    std::optional<int> count;
  };
  const Case cases[] = {
      {R"({"name":"Office","count":0})", true, QStringLiteral("Office"), "", 0},
      {R"({"name":12,"count":"3"})", true, QStringLiteral("12"), "", 3},
      {R"({"count":"two"})", true, std::nullopt, "", std::nullopt},
      {R"({"name":null})", true, std::nullopt, "", std::nullopt},
      {R"({"name":{"a":1},"count":[1]})", true, std::nullopt, "", std::nullopt},
      {R"({"name":"S","mqtt":{"dvsno":"RZ3A0001"}})", true, QStringLiteral("S"), "RZ3A0001", std::nullopt},
      {R"({"name":"S","mqtt":"RZ3A0001"})", true, QStringLiteral("S"), "", std::nullopt},
      {R"({"name":"S","mqtt":{"dvsno":null}})", true, QStringLiteral("S"), "", std::nullopt},
      {"garbage", false, std::nullopt, "", std::nullopt},
      {"[1,2]", false, std::nullopt, "", std::nullopt},
      {"", false, std::nullopt, "", std::nullopt},
  };
  for (const Case& c : cases) {
    const BoxAnnouncement box = ReadAnnouncement(QByteArray(c.payload));
    EXPECT_EQ(box.isObject, c.isObject) << c.payload;
    EXPECT_EQ(box.name, c.name) << c.payload;
    EXPECT_EQ(box.serial, QString::fromUtf8(c.serial)) << c.payload;
    EXPECT_EQ(box.count, c.count) << c.payload;
  }
}

TEST(AnnouncementReader, PrintersAndTheirPorts) {
  struct Case {
    const char* what;
    const char* payload;
    const char* printers;
  };
  const Case cases[] = {
      {"in order", R"({"count":2,"printer":[{"ieee1284":"MDL:A;","port":"9100"},{"ieee1284":"MDL:B;","port":"9101"}]})",
       "MDL:A;@9100|MDL:B;@9101"},
      {"count stops the list", R"({"count":1,"printer":[{"ieee1284":"A","port":"1"},{"ieee1284":"B","port":"2"}]})",
       "A@1"},
      {"a larger count reads what is there", R"({"count":9,"printer":[{"ieee1284":"A","port":"1"}]})", "A@1"},
      {"without a count, every entry", R"({"printer":[{"ieee1284":"A","port":"1"},{"ieee1284":"B","port":"2"}]})",
       "A@1|B@2"},
      {"a negative count reads none", R"({"count":-1,"printer":[{"ieee1284":"A","port":"1"}]})", ""},
      {"entries that are not objects are skipped but counted",
       R"({"count":2,"printer":[7,{"ieee1284":"B","port":"2"},{"ieee1284":"C","port":"3"}]})", "B@2"},
      {"a number is text, anything else nothing",
       R"({"count":3,"printer":[{"ieee1284":"A","port":9104},{"ieee1284":["x"],"port":null},{}]})", "A@9104|@|@"},
      {"printer not a list", R"({"count":1,"printer":{"ieee1284":"A"}})", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Printers(ReadAnnouncement(QByteArray(c.payload))), QString::fromUtf8(c.printers)) << c.what;

  struct Port {
    const char* text;
    std::optional<uint16_t> number;
  };
  for (const Port& p :
       {Port{"9100", 9100}, Port{"1", 1}, Port{"65535", 65535}, Port{"0", std::nullopt}, Port{"65536", std::nullopt},
        Port{"-1", std::nullopt}, Port{"91a", std::nullopt}, Port{"", std::nullopt}})
    EXPECT_EQ((protocol::AnnouncedPrinter{QString(), QString::fromUtf8(p.text)}.PortNumber()), p.number) << p.text;
}

// The windows show an announcement one character per byte; the programs
// that print it give back the bytes the box sent.
TEST(AnnouncementReader, OneCharacterPerByteAndTheBytesBack) {
  const QByteArray payload =
      "{\"name\":\"Caf\xc3\xa9 \\u4e2d\",\"count\":1,\"printer\":[{\"ieee1284\":\"MDL:\xe9;\",\"port\":\"1\"}]}";
  const BoxAnnouncement box = ReadAnnouncement(payload);
  ASSERT_TRUE(box.name);
  EXPECT_EQ(*box.name, QString::fromLatin1("Caf\xc3\xa9 ") + QChar(0x4e2d));
  EXPECT_EQ(protocol::SentBytes(*box.name), QByteArray("Caf\xc3\xa9 \xe4\xb8\xad"));
  ASSERT_EQ(box.printers.size(), 1u);
  EXPECT_EQ(protocol::SentBytes(box.printers[0].ieee1284), QByteArray("MDL:\xe9;"));
  EXPECT_EQ(protocol::SentBytes(QString::fromUtf16(u"\U0001F5A8")), QByteArray("\xf0\x9f\x96\xa8"));
}

TEST(AnnouncementReader, SystemInfoReadsAsTheSameRecord) {
  // usb0 and usb2 hold printers; the name keeps a "%2" as text.
  const BoxAnnouncement box = protocol::ReadSystemInfo(QStringLiteral(
      R"({"name":"Box \"A\" %2","mqtt":{"dvsno":"RZ3A230815004217"},"usb0":{"info":"MFG:HP;MDL:LJ;","port":"9100"},)"
      R"("usb1":{"info":"","port":"9101"},"usb2":{"info":"MODEL:Label 80;","port":9102},"usb3":"none"})"));
  EXPECT_TRUE(box.isObject);
  EXPECT_EQ(box.name, QStringLiteral("Box \"A\" %2"));
  EXPECT_EQ(box.serial, QStringLiteral("RZ3A230815004217"));
  EXPECT_EQ(box.count, 2);
  EXPECT_EQ(Printers(box), QStringLiteral("MFG:HP;MDL:LJ;@9100|MODEL:Label 80;@9102"));
  // Not a JSON object with a name: an error for the general report.
  for (const char* bad : {"{}", "nonsense", R"({"name":null})", "[]"})
    EXPECT_THROW(protocol::ReadSystemInfo(QString::fromUtf8(bad)), util::json::JsonError) << bad;
}

TEST(SystemInfo, EveryReaderTakesTextsAndNumbersAlike) {
  // The same reply as the backend, the wizard and the fleet see it: a serial
  // and a port sent as JSON numbers keep all their digits.
  const QString reply = QStringLiteral(
      R"({"name":"B","software":"1.0","mqtt":{"dvsno":20230815004217},"eth0":{"ip":"10.0.0.5","mac":"aa:bb"},)"
      R"("usb0":{"info":"MFG:A;MDL:B;","port":9100},"usb3":{"info":" ","port":"9102"}})");
  const protocol::SystemInfo info = protocol::ReadSystemInfoFields(reply);
  EXPECT_EQ(info.serial.TextIfAny(), QStringLiteral("20230815004217"));
  EXPECT_EQ(info.eth0.mac.TextIfAny(), QStringLiteral("aa:bb"));
  EXPECT_TRUE(info.HasPrinter(0));
  EXPECT_FALSE(info.HasPrinter(3));  // blank device id: nothing attached
  EXPECT_FALSE(info.HasPrinter(1));  // a box that did not send the port
  const BoxAnnouncement box = protocol::ReadSystemInfo(reply);
  EXPECT_EQ(box.serial, QStringLiteral("20230815004217"));
  EXPECT_EQ(Printers(box), QStringLiteral("MFG:A;MDL:B;@9100"));
  // A field the box did not send names itself when a strict reader needs it.
  try {
    (void)info.usb[1].port.Value();
    ADD_FAILURE() << "no error";
  } catch (const util::json::JsonError& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String("usb1.port"))) << e.what();
  }
  // Not JSON: every field nothing, and no error until one is needed.
  EXPECT_FALSE(protocol::ReadSystemInfoFields(QStringLiteral("garbage")).IsObject());
}
