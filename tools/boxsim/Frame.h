#pragma once
// The box's frame: 8-byte header (2 magic bytes, 16-bit LE payload size,
// 32-bit LE byte sum of the payload) followed by the JSON payload.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace boxsim {

// Magic of command frames (box <-> tool) and of discovery datagrams.
constexpr unsigned char kFrameMagic[2] = {0x55, 0xAA};
constexpr unsigned char kAnnounceMagic[2] = {0xAA, 0x55};
constexpr std::size_t kHeaderSize = 8;

uint32_t ByteSum(std::string_view bytes);

struct HeaderFields {
  unsigned char magic0 = kFrameMagic[0];
  unsigned char magic1 = kFrameMagic[1];
  uint16_t size = 0;
  uint32_t crc = 0;
};

std::string EncodeHeader(const HeaderFields& h);
// A well-formed frame for payload (payload must fit 16 bits of size).
std::string EncodeFrame(std::string_view payload, unsigned char magic0 = kFrameMagic[0],
                        unsigned char magic1 = kFrameMagic[1]);

// Collects bytes from a stream and hands out whole request frames. Bad bytes
// are reported, never trusted: the decoder never reads past what arrived.
class FrameDecoder {
 public:
  enum class Status { NeedMore, Frame, BadMagic, TooLarge };

  explicit FrameDecoder(std::size_t maxPayload) : maxPayload_(maxPayload) {}

  void Feed(const char* data, std::size_t len) { buf_.append(data, len); }
  // On Frame, payload and crc hold the next frame and its bytes are consumed.
  // On BadMagic/TooLarge nothing is consumed; the caller decides (close the
  // stream, or Resync()).
  Status Next(std::string& payload, uint32_t& crc);
  // Drops bytes up to the next place where a frame could start.
  void Resync();
  void Clear() { buf_.clear(); }
  std::size_t Buffered() const { return buf_.size(); }

 private:
  std::size_t maxPayload_;
  std::string buf_;
};

}  // namespace boxsim
