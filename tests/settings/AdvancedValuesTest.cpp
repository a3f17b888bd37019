/*
 * Checks the parsers behind the advanced settings page. ParseUsbPorts takes the four USB port
 * edits and returns four int32 ports, or throws util::AppError naming the edit as USBn.
 * ReadAdvancedSettings fills an AdvancedSettings field by field in page order and throws JsonError
 * at the first unusable field. Fields after that stay empty, so their controls keep their values.
 * Both readers throw on any text that is not a JSON object.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "settings/AdvancedValues.h"
#include "util/ErrorReport.h"
#include "util/JsonRead.h"

using settings::AdvancedSettings;
using settings::ParseUsbPorts;
using settings::ReadAdvancedSettings;

// Each text goes into the third edit, index 2, so every message names USB2. Surrounding spaces and
// a leading plus are accepted. Hex, inner spaces, full-width digits and values beyond int32 are
// refused as not an integer. For example, "2147483648" fails to parse, while "2147483647" parses
// and is then refused as out of range.
TEST(AdvancedValues, PortNumbersMustBeDecimalIntegersTheBoxCanServe) {
  struct Case {
    const char *text;
    bool ok;
    int32_t value;
  } cases[] = {
      {"9100", true, 9100},     {" 9100 ", true, 9100}, {"+7", true, 7},     {"1", true, 1},
      {"65535", true, 65535},   {"91a", false, 0},      {"", false, 0},      {" ", false, 0},
      {"2147483648", false, 0}, {"0x10", false, 0},     {"9 100", false, 0}, {"+", false, 0},
      {"９１００", false, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    const QString text = QString::fromUtf8(c.text);
    if (c.ok) {
      // The case under test in the third edit, good ports around it.
      EXPECT_EQ(ParseUsbPorts({"1", "2", text, "4"}), (std::array<int32_t, 4>{1, 2, c.value, 4}));
    } else {
      // A try block is used instead of EXPECT_THROW, which could not compare the message text.
      try {
        ParseUsbPorts({"1", "2", text, "4"});
        ADD_FAILURE() << "accepted";
      } catch (const util::AppError &e) {
        EXPECT_EQ(QString::fromStdString(e.what()),
                  QStringLiteral("USB2 port number '%1' is not a valid integer").arg(text));
      }
    }
  }
  // Whole numbers outside the TCP ports: refused with the range the fleet and ruze3-cli give.
  for (const char *outside : {"0", "-1", "65536", "2147483647"}) {
    try {
      ParseUsbPorts({"1", "2", QString::fromUtf8(outside), "4"});
      ADD_FAILURE() << outside << " accepted";
    } catch (const util::AppError &e) {
      EXPECT_EQ(QString::fromStdString(e.what()),
                QStringLiteral("USB2 port number %1 is outside 1..65535").arg(outside));
    }
  }
}

// Each case replaces from with to in the full reply, and an empty from leaves the reply unchanged.
// lastFilled names the last control that should get a value. Every control after it must stay
// unread, which the check below shows as "old".
TEST(AdvancedValues, ReaderStopsAtTheFirstUnusableField) {
  const QString full =
      QStringLiteral(R"({"printmode":"2","heartbeat":1,"eth0":{"mac":"m0"},"eth1":{"mac":"m1"},)"
                     R"("usb0":{"port":"1"},"usb1":{"port":"2"},"usb2":{"port":3},"usb3":{"port":"4"}})");
  struct Case {
    QString from, to;  // edit of the full reply
    bool stops;
    QString lastFilled;  // the last field read ("" none)
  } cases[] = {
      {{}, {}, false, "edt_usb3"},
      {QStringLiteral(R"("eth1":{"mac":"m1"},)"), {}, false, "edt_usb3"},  // one Ethernet port
      {QStringLiteral(R"("eth1":{"mac":"m1"})"), QStringLiteral(R"("eth1":null)"), false, "edt_usb3"},
      {QStringLiteral(R"("printmode":"2",)"), {}, true, ""},
      {QStringLiteral(R"("heartbeat":1)"), QStringLiteral(R"("heartbeat":"on")"), true, "cbb_tran_mode"},
      {QStringLiteral(R"({"mac":"m0"})"), QStringLiteral(R"("m0")"), true, "cbb_heartbeat"},
      {QStringLiteral(R"({"mac":"m1"})"), QStringLiteral("{}"), true, "edt_eth0_mac"},
      {QStringLiteral(R"("usb3":{"port":"4"})"), QStringLiteral(R"("usb9":{})"), true, "edt_usb2"},
  };
  const QStringList order = {"cbb_tran_mode", "cbb_heartbeat", "edt_eth0_mac", "edt_eth1_mac",
                             "edt_usb0",      "edt_usb1",      "edt_usb2",     "edt_usb3"};
  for (const Case &c : cases) {
    QString doc = full;
    if (!c.from.isEmpty()) doc.replace(c.from, c.to);
    SCOPED_TRACE(doc.toStdString());
    AdvancedSettings v;
    if (c.stops)
      EXPECT_THROW(ReadAdvancedSettings(doc, v), util::json::JsonError);
    else
      EXPECT_NO_THROW(ReadAdvancedSettings(doc, v));
    const auto number = [](const std::optional<int> &n) {
      return n ? std::optional<QString>(QString::number(*n)) : std::nullopt;
    };
    // This array lines up index by index with order, so got[i] belongs to the control named
    // order[i].
    const std::optional<QString> got[] = {number(v.printMode), number(v.heartbeat), v.eth0Mac,     v.eth1Mac,
                                          v.usbPorts[0],       v.usbPorts[1],       v.usbPorts[2], v.usbPorts[3]};
    // A removed or null eth1 leaves eth1Mac unread while reading goes on, so that slot expects
    // "old". "eth1":{} still counts as present here, but a case that uses it stops after
    // edt_eth0_mac anyway.
    const bool hasEth1 = doc.contains(QStringLiteral(R"("eth1":{)"));
    const QStringList expected = {"2", "1", "m0", hasEth1 ? "m1" : "old", "1", "2", "3", "4"};
    // filled turns false just after lastFilled is passed. Example: with "heartbeat":"on" and
    // lastFilled cbb_tran_mode, index 0 expects "2" and indexes 1 to 7 expect "old". An empty
    // lastFilled expects "old" from the start.
    bool filled = !c.lastFilled.isEmpty();
    for (int i = 0; i < order.size(); ++i) {
      const QString &name = order[i];
      // A field not read leaves its control as it was.
      EXPECT_EQ(got[i].value_or(QStringLiteral("old")), filled ? expected[i] : QStringLiteral("old"))
          << name.toStdString();
      if (name == c.lastFilled) filled = false;
    }
  }
}

// Empty text, non-JSON, a JSON array and a bare JSON string must all throw from both readers, and
// no field of v may be set.
TEST(AdvancedValues, ReadersRefuseTextThatIsNotAnObject) {
  for (const char *text : {"", "garbage", "[1,2]", "\"usb0\""}) {
    SCOPED_TRACE(text);
    AdvancedSettings v;
    EXPECT_THROW(ReadAdvancedSettings(QString::fromUtf8(text), v), util::json::JsonError);
    EXPECT_THROW(settings::ReadUsbPaths(QString::fromUtf8(text), v), util::json::JsonError);
    EXPECT_FALSE(v.printMode || v.eth0Mac || v.usbPorts[0] || v.usbPaths[0]);
  }
}
