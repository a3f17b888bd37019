// The drop rules of the announcement datagram, one table.
#include <gtest/gtest.h>

#include "protocol/DiscoveryDatagram.h"

namespace {

// Header by hand: AA 55, size LE16, crc LE32.
QByteArray Datagram(const QByteArray &magic, uint16_t size, uint32_t crc, const QByteArray &rest) {
  // Writes size and crc one byte at a time, low byte first, so a row can state any value,
  // including a wrong one.
  QByteArray d = magic;
  d += char(size & 0xFF);
  d += char(size >> 8);
  // Shifting by 0, 8, 16 and 24 writes all four crc bytes in little-endian order.
  for (int i = 0; i < 4; ++i) d += char(crc >> (8 * i));
  return d + rest;
}

// An expected of nullopt means the datagram is dropped; otherwise the value is the payload that
// must come back.
TEST(DiscoveryDatagram, DropRules) {
  const QByteArray aa55 = QByteArray::fromHex("AA55");
  // The 12 bytes and sum 925 are used both for the size field and for the checksum in several rows
  // below.
  const QByteArray payload = R"({"name":"B"})";  // 12 bytes, sum 925
  const uint32_t sum = 925;
  // Among the rows, "\xFF\xFF" sums to 0x1FE = 510 only if bytes are read as 0..255. sum | 0x10000
  // is still dropped, which shows all 32 checksum bits are compared. A size of 13 against 12 bytes
  // present is dropped as well.
  struct Row {
    const char *what;
    QByteArray datagram;
    std::optional<QByteArray> expected;
  } rows[] = {
      {"valid", Datagram(aa55, 12, sum, payload), payload},
      {"extra bytes after the payload are ignored", Datagram(aa55, 12, sum, payload + "junk"), payload},
      {"size 0, crc 0", Datagram(aa55, 0, 0, {}), QByteArray()},
      {"size 0 with extra bytes", Datagram(aa55, 0, 0, "zz"), QByteArray()},
      {"bytes above 0x7F summed unsigned", Datagram(aa55, 2, 0x1FE, "\xFF\xFF"), QByteArray("\xFF\xFF")},
      {"empty", QByteArray(), std::nullopt},
      {"seven bytes", Datagram(aa55, 0, 0, {}).left(7), std::nullopt},
      {"command frame magic order", Datagram(QByteArray::fromHex("55AA"), 12, sum, payload), std::nullopt},
      {"other magic", Datagram(QByteArray::fromHex("AA56"), 12, sum, payload), std::nullopt},
      {"size one beyond the datagram", Datagram(aa55, 13, sum, payload), std::nullopt},
      {"size far beyond", Datagram(aa55, 0xFFFF, sum, payload), std::nullopt},
      {"checksum off by one", Datagram(aa55, 12, sum + 1, payload), std::nullopt},
      {"checksum high bytes", Datagram(aa55, 12, sum | 0x10000, payload), std::nullopt},
  };
  // The QByteArray is passed as raw bytes and length, the way a datagram would arrive from a
  // socket.
  for (const auto &r : rows) {
    const auto got = protocol::DecodeAnnouncement(reinterpret_cast<const uint8_t *>(r.datagram.constData()),
                                                  std::size_t(r.datagram.size()));
    EXPECT_EQ(got.has_value(), r.expected.has_value()) << r.what;
    // The payloads are compared only when both sides hold one; a mismatch in presence was already
    // reported on the line above.
    if (got && r.expected) {
      EXPECT_EQ(*got, *r.expected) << r.what;
    }
  }
  // A null pointer with zero length is dropped like an empty datagram.
  EXPECT_FALSE(protocol::DecodeAnnouncement(nullptr, 0));
}

}  // namespace
