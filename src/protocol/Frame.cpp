/*
 * Builds request frames and reads reply payloads as QByteArrays, without any shared buffer. The
 * header is written byte by byte, so the wire stays little-endian whatever the host byte order.
 */
#include "protocol/Frame.h"

#include <algorithm>

namespace protocol {

namespace {

void PutLe16(char *p, uint16_t v) {
  p[0] = char(uint8_t(v));
  p[1] = char(uint8_t(v >> 8));
}

void PutLe32(char *p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = char(uint8_t(v >> (8 * i)));
}

}  // namespace

// The sum wraps modulo 2^32. The largest request, 4088 bytes of 0xFF, sums to 1,042,440, far below
// that.
int32_t ByteSum(const uint8_t *p, std::size_t size) {
  uint32_t sum = 0;
  for (std::size_t i = 0; i < size; ++i) sum += p[i];
  return int32_t(sum);
}

QByteArray BuildFrame(const QByteArray &text) {
  Q_ASSERT(std::size_t(text.size()) <= kMaxPayload);
  const std::size_t size = std::size_t(text.size());
  QByteArray frame(int(kHeadSize), '\0');
  PutLe16(frame.data(), kFrameMagic);
  PutLe16(frame.data() + 2, uint16_t(size));
  PutLe32(frame.data() + 4, uint32_t(ByteSum(reinterpret_cast<const uint8_t *>(text.constData()), size)));
  frame += text;
  return frame;
}

QByteArray FramePayloadText(const QByteArray &frame) {
  if (std::size_t(frame.size()) <= kHeadSize) return {};
  const char *begin = frame.constData() + kHeadSize;
  const char *end = frame.constData() + frame.size();
  // Stops at the first zero byte, so zero padding after the text is not returned.
  return QByteArray(begin, std::find(begin, end, '\0') - begin);
}

}  // namespace protocol
