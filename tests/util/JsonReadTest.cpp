/*
 * Pins how JNode reads JSON. Parse gives a nothing-node for empty or broken text, and a missing
 * field is also nothing. Reading through a nothing-node, or converting a value of the wrong kind,
 * throws JsonError. Int and Text convert between numbers, numeric strings and booleans. Join
 * accepts only strings, and numbers parse the same whatever the C numeric locale.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "util/JsonRead.h"

using util::json::JNode;
using util::json::JsonError;
using util::json::JValue;

TEST(JsonRead, ParseGivesNothingForEmptyOrInvalidText) {
  EXPECT_TRUE(JNode::Parse(std::string_view()).IsNothing());
  EXPECT_TRUE(JNode::Parse(std::string_view("not json")).IsNothing());
  EXPECT_TRUE(JNode::Parse(std::string_view("{\"a\":")).IsNothing());
  // Parse stops after the first complete value: surrounding whitespace and trailing text are
  // ignored, and that value's fields stay readable.
  EXPECT_FALSE(JNode::Parse(std::string_view("  {\"a\":1} extra")).IsNothing());
  EXPECT_EQ(JNode::Parse(std::string_view("{\"a\":1} extra")).Int("a"), 1);
}

TEST(JsonRead, FieldsAreCaseSensitiveAndMissingIsNothing) {
  const JNode doc = JNode::Parse(std::string_view(R"({"mDNS":1,"o":{"x":"y"}})"));
  EXPECT_TRUE(doc.Field("mdns").IsNothing());
  EXPECT_EQ(doc.Int("mDNS"), 1);
  EXPECT_TRUE(doc.Field("o").Field("z").IsNothing());
  // Asking a nothing-node for a field or a value throws, yet AsObject on nothing stays nothing;
  // AsObject on a number throws.
  EXPECT_THROW(doc.Field("nope").Field("x"), JsonError);
  EXPECT_THROW(doc.Field("nope").Value(), JsonError);
  EXPECT_THROW(doc.Field("mDNS").AsObject(), JsonError);
  EXPECT_TRUE(doc.Field("nope").AsObject().IsNothing());
}

TEST(JsonRead, ConversionsTable) {
  const JNode doc = JNode::Parse(std::string_view(
      R"({"n":9100,"f":3600.0,"h":1.5,"s":"3","neg":"-1","letter":"a","null":null,"big":1e30,"t":true,"r":2.5})"));
  EXPECT_EQ(doc.Text("n"), QStringLiteral("9100"));
  // A whole-valued double prints without a fraction, so 3600.0 gives "3600" while 1.5 keeps its
  // fraction.
  EXPECT_EQ(doc.Text("f"), QStringLiteral("3600"));
  EXPECT_EQ(doc.Text("h"), QStringLiteral("1.5"));
  EXPECT_EQ(doc.Int("s"), 3);
  EXPECT_EQ(doc.Int("neg"), -1);
  EXPECT_EQ(doc.Int("f"), 3600);
  // 2.5 gives 3, so Int rounds rather than truncates, and true gives 1.
  EXPECT_EQ(doc.Int("r"), 3);
  EXPECT_EQ(doc.Int("t"), 1);
  EXPECT_THROW(doc.Int("letter"), JsonError);
  EXPECT_THROW(doc.Int("null"), JsonError);
  EXPECT_THROW(doc.Text("null"), JsonError);
  // 1e30 is past the int range and throws, while its text keeps the exponent form.
  EXPECT_THROW(doc.Int("big"), JsonError);
  EXPECT_EQ(doc.Field("big").Value().ToText(), QStringLiteral("1e+30"));
}

TEST(JsonRead, JoinNeedsStrings) {
  const JNode doc = JNode::Parse(std::string_view(R"({"ip":"1.2.3.4","mac":"aa","num":5})"));
  const JValue sep = JValue::FromText(QStringLiteral(" | "));
  EXPECT_EQ(util::json::Join(util::json::Join(doc.Field("ip").Value(), sep), doc.Field("mac").Value()).ToText(),
            QStringLiteral("1.2.3.4 | aa"));
  try {
    util::json::Join(doc.Field("num").Value(), sep);
    FAIL() << "joining a number must fail";
  } catch (const JsonError& e) {
    // The error text names the field whose value was not a string.
    EXPECT_NE(std::string(e.what()).find("num"), std::string::npos) << e.what();
  }
}

TEST(JsonRead, ListsAndDecimalPointIndependentOfLocale) {
  // That locale writes a comma as the decimal separator, and 3600.0 must still read as 3600. If
  // the locale is missing, setlocale returns null and the test runs in the current locale.
  const char* old = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  const JNode doc = JNode::Parse(std::string_view(R"({"runtime":3600.0,"ap":[{"ssid":"4D79"},{}]})"));
  EXPECT_EQ(doc.Int("runtime"), 3600);
  const JNode ap = doc.Field("ap").AsList();
  ASSERT_EQ(ap.Count(), 2);
  EXPECT_EQ(ap.Child(0).Text("ssid"), QStringLiteral("4D79"));
  // Child 1 is an empty object, so its ssid is missing. Index 2 is past the two entries, and Count
  // on a number throws.
  EXPECT_THROW(ap.Child(1).Text("ssid"), JsonError);
  EXPECT_THROW(ap.Child(2), JsonError);
  EXPECT_THROW(doc.Field("runtime").Count(), JsonError);
  if (old) std::setlocale(LC_NUMERIC, "C");
}

TEST(JsonRead, UnicodeEscapesDecoded) {
  const JNode doc = JNode::Parse(std::string_view(R"({"name":"\u00e9\"x"})"));
  EXPECT_EQ(doc.Text("name"), QString::fromUtf8("\xc3\xa9\"x"));
}
