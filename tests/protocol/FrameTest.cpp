// The request frame against bytes written by hand, and the longest request
// a frame takes.
#include <gtest/gtest.h>

#include <cstring>

#include "FakeLinks.h"
#include "QStringPrint.h"
#include "protocol/Commands.h"
#include "protocol/Frame.h"

namespace {

QByteArray Hex(const QByteArray &b) { return b.toHex(' '); }

TEST(Frame, HeadIsEightPackedBytes) {
  EXPECT_EQ(sizeof(protocol::FrameHeader), 8u);
  EXPECT_EQ(offsetof(protocol::FrameHeader, size), 2u);
  EXPECT_EQ(offsetof(protocol::FrameHeader, crc), 4u);
}

TEST(Frame, GoldenHeaders) {
  struct Row {
    QByteArray text;
    QByteArray header;  // by hand: magic 55 AA, size LE16, byte sum LE32
  } rows[] = {
      // 25 bytes, sum 2365 = 0x093D
      {"{\"cmd\":\"get_system_info\"}", QByteArray::fromHex("55AA19003D090000")},
      // 16 bytes, sum 1401 = 0x0579
      {"{\"cmd\":\"reboot\"}", QByteArray::fromHex("55AA100079050000")},
      // empty payload: zero size, zero sum
      {"", QByteArray::fromHex("55AA000000000000")},
      // bytes above 0x7F count as 0..255: 0xFF + 0x80 = 0x017F
      {"\xFF\x80", QByteArray::fromHex("55AA02007F010000")},
  };
  for (const auto &r : rows) {
    EXPECT_EQ(Hex(protocol::BuildFrame(r.text)), Hex(r.header + r.text)) << r.text.constData();
  }
}

TEST(Frame, ByteSumTakesBytesUnsigned) {
  const uint8_t bytes[] = {0xFF, 0xFF, 0x01};
  EXPECT_EQ(protocol::ByteSum(bytes, 3), 511);
  EXPECT_EQ(protocol::ByteSum(bytes, 0), 0);
  std::vector<uint8_t> big(65535, 0xFF);
  EXPECT_EQ(protocol::ByteSum(big.data(), big.size()), 65535 * 255);
}

// 4088 bytes of text fill a frame exactly; one more is refused before
// anything reaches the link.
TEST(Frame, RequestThatDoesNotFitIsRefusedUnsent) {
  fakes::FakeSessions s;
  // {"cmd":"set_system_name","name":""} is 35 bytes around the name.
  const QByteArray name = QByteArray(4088 - 35, 'n');
  ASSERT_TRUE(protocol::set_system_name(s.net, name).Ok());
  EXPECT_EQ(s.netLink->written.size(), 4096);
  EXPECT_EQ(s.netLink->written.back(), '}');

  const protocol::Reply refused = protocol::set_system_name(s.net, name + 'n');
  EXPECT_EQ(refused.outcome, protocol::Outcome::RequestTooLong);
  EXPECT_EQ(refused.message, QStringLiteral("The command is too long to send (4089 bytes of "
                                            "text; at most 4088 fit)"));
  EXPECT_EQ(s.netLink->calls, 1) << "the link was used";
}

}  // namespace
