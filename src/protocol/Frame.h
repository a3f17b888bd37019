#pragma once
// The frame every request and reply travels in over TCP and USB: an 8-byte
// header (magic, payload size, byte sum) in front of the JSON text.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

namespace protocol {

#pragma pack(push, 1)
// The 8 bytes in front of every frame; little-endian on the wire.
struct FrameHeader {
  uint16_t start;  // 0xAA55: the bytes 0x55 0xAA
  uint16_t size;   // payload bytes
  uint32_t crc;    // byte sum of the payload
};
#pragma pack(pop)
static_assert(sizeof(FrameHeader) == 8, "FrameHeader must be 8 bytes on the wire");

constexpr uint16_t kFrameMagic = 0xAA55;
constexpr std::size_t kHeadSize = sizeof(FrameHeader);
// The box takes requests of at most 4096 bytes, header included.
constexpr std::size_t kRequestFrameSize = 4096;
constexpr std::size_t kMaxPayload = kRequestFrameSize - kHeadSize;  // 4088: the longest request
// A reply may be as long as the header's 16-bit size can announce: a WLAN
// scan of a crowded neighbourhood runs past 4088 bytes.
constexpr std::size_t kMaxReplyPayload = 0xFFFF;
constexpr std::size_t kRecvBufferSize = kHeadSize + kMaxReplyPayload;

// Sum of size bytes, each taken as 0..255 (the header's check field).
int32_t ByteSum(const uint8_t *p, std::size_t size);

// The frame for a request text of at most kMaxPayload bytes (the caller
// checks the length).
QByteArray BuildFrame(const QByteArray &text);

// The payload of a reply frame from offset 8 up to its first zero byte (or
// its end); the header is not examined.
QByteArray FramePayloadText(const QByteArray &frame);

}  // namespace protocol
