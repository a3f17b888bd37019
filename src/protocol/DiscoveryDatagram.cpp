/*
 * Validates one discovery datagram field by field and returns its payload only when every check
 * passes.
 */
#include "protocol/DiscoveryDatagram.h"

#include "protocol/Frame.h"

namespace protocol {

std::optional<QByteArray> DecodeAnnouncement(const uint8_t *data, std::size_t len) {
  if (!data || len < kHeadSize) return std::nullopt;
  // Read little-endian, so the wire bytes 0xAA 0x55 give 0x55AA.
  const uint16_t start = uint16_t(data[0] | (data[1] << 8));
  if (start != kAnnounceMagic) return std::nullopt;
  const std::size_t size = std::size_t(data[2] | (data[3] << 8));
  // The datagram may carry more than announced: with len 20 and size 10, only bytes 8 to 17 are
  // returned.
  if (kHeadSize + size > len) return std::nullopt;
  const uint32_t crc =
      uint32_t(data[4]) | (uint32_t(data[5]) << 8) | (uint32_t(data[6]) << 16) | (uint32_t(data[7]) << 24);
  if (uint32_t(ByteSum(data + kHeadSize, size)) != crc) return std::nullopt;
  return QByteArray(reinterpret_cast<const char *>(data + kHeadSize), qsizetype(size));
}

}  // namespace protocol
