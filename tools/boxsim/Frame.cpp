/*
 * Builds and parses the box's frames, each an 8-byte header followed by a payload. FrameDecoder
 * buffers stream bytes and yields one payload per Frame result, leaving the checksum comparison to
 * its caller.
 */
#include "Frame.h"

namespace boxsim {

uint32_t ByteSum(std::string_view bytes) {
  uint32_t sum = 0;
  // Wraps modulo 2^32 on long payloads.
  for (unsigned char c : bytes) sum += c;
  return sum;
}

std::string EncodeHeader(const HeaderFields& h) {
  std::string out(kHeaderSize, '\0');
  out[0] = static_cast<char>(h.magic0);
  out[1] = static_cast<char>(h.magic1);
  // Little-endian: size 300 (0x012C) gives byte 2 = 0x2C and byte 3 = 0x01.
  out[2] = static_cast<char>(h.size & 0xFF);
  out[3] = static_cast<char>(h.size >> 8);
  for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<char>((h.crc >> (8 * i)) & 0xFF);
  return out;
}

std::string EncodeFrame(std::string_view payload, unsigned char magic0, unsigned char magic1) {
  HeaderFields h;
  h.magic0 = magic0;
  h.magic1 = magic1;
  // Only the low 16 bits are kept, hence the size precondition in the header.
  h.size = static_cast<uint16_t>(payload.size());
  h.crc = ByteSum(payload);
  std::string out = EncodeHeader(h);
  out.append(payload);
  return out;
}

FrameDecoder::Status FrameDecoder::Next(std::string& payload, uint32_t& crc) {
  const auto byte = [this](std::size_t i) { return static_cast<unsigned char>(buf_[i]); };
  if (buf_.empty()) return Status::NeedMore;
  // Each magic byte is checked as soon as it arrives, so a wrong first byte is reported without
  // waiting for the rest of the header.
  if (byte(0) != kFrameMagic[0]) return Status::BadMagic;
  if (buf_.size() < 2) return Status::NeedMore;
  if (byte(1) != kFrameMagic[1]) return Status::BadMagic;
  if (buf_.size() < kHeaderSize) return Status::NeedMore;
  const std::size_t size = byte(2) | (byte(3) << 8);
  // Checked before the payload arrives, so an oversized header is rejected without buffering its
  // body.
  if (size > maxPayload_) return Status::TooLarge;
  if (buf_.size() < kHeaderSize + size) return Status::NeedMore;
  crc = static_cast<uint32_t>(byte(4)) | (static_cast<uint32_t>(byte(5)) << 8) |
        (static_cast<uint32_t>(byte(6)) << 16) | (static_cast<uint32_t>(byte(7)) << 24);
  payload.assign(buf_, kHeaderSize, size);
  buf_.erase(0, kHeaderSize + size);
  return Status::Frame;
}

void FrameDecoder::Resync() {
  // Skip at least one byte, then up to the next first magic byte.
  const std::size_t next = buf_.find(static_cast<char>(kFrameMagic[0]), 1);
  if (next == std::string::npos)
    buf_.clear();
  else
    buf_.erase(0, next);
}

}  // namespace boxsim
