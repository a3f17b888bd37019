// The request frame against bytes written by hand, and the limits of the
// send buffer.
#include <gtest/gtest.h>

#include <cstring>

#include "FakeLinks.h"
#include "protocol/ComPacket.h"
#include "protocol/Commands.h"
#include "util/ErrorReport.h"

namespace {

QByteArray Hex(const QByteArray& b) { return b.toHex(' '); }

QByteArray SentFrame(int len) {
  return QByteArray(reinterpret_cast<const char*>(ComPacket::SendPacketBuffer), len);
}

TEST(Frame, HeadIsEightPackedBytes) {
  EXPECT_EQ(sizeof(ComPacket::THead), 8u);
  EXPECT_EQ(offsetof(ComPacket::THead, size), 2u);
  EXPECT_EQ(offsetof(ComPacket::THead, crc), 4u);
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
  for (const auto& r : rows) {
    const int len = ComPacket::build_json_command(r.text);
    EXPECT_EQ(len, 8 + r.text.size()) << r.text.constData();
    EXPECT_EQ(Hex(SentFrame(len)), Hex(r.header + r.text)) << r.text.constData();
  }
}

TEST(Frame, CrcSumsUnsignedBytes) {
  const uint8_t bytes[] = {0xFF, 0xFF, 0x01};
  EXPECT_EQ(ComPacket::get_crc(bytes, 3), 511);
  EXPECT_EQ(ComPacket::get_crc(bytes, 0), 0);
  std::vector<uint8_t> big(65535, 0xFF);
  EXPECT_EQ(ComPacket::get_crc(big.data(), big.size()), 65535 * 255);
}

// 4088 bytes of text fill the send buffer exactly; one more is refused
// before anything is written or sent.
TEST(Frame, RequestThatDoesNotFitIsRefusedUnsent) {
  fakes::InstalledFakes links;
  QByteArray ret;
  // {"cmd":"set_system_name","name":""} is 35 bytes around the name.
  const QByteArray name = QByteArray(4088 - 35, 'n');
  ASSERT_TRUE(ComPacket::set_system_name(1, ret, name));
  EXPECT_EQ(links.net.calls.written.size(), 4096);
  EXPECT_EQ(uint8_t(ComPacket::SendPacketBuffer[4095]), uint8_t('}'));

  links.net.calls = {};
  std::memset(ComPacket::SendPacketBuffer, 0xEE, sizeof ComPacket::SendPacketBuffer);
  try {
    ComPacket::set_system_name(1, ret, name + 'n');
    FAIL() << "a request of 4089 bytes was accepted";
  } catch (const SFunc::AppError& e) {
    EXPECT_STREQ(e.what(), "The command is too long to send (4089 bytes of text; at most 4088 fit)");
  }
  EXPECT_TRUE(links.net.calls.order.empty()) << "the link was used";
  EXPECT_EQ(uint8_t(ComPacket::SendPacketBuffer[0]), 0xEE) << "the send buffer was touched";
  EXPECT_THROW(ComPacket::build_json_command(QByteArray(4089, 'x')), SFunc::AppError);
}

}  // namespace
