/*
 * Collects reply bytes up to a fixed capacity and judges from the first eight whether they hold
 * one whole frame. Clear resets both the bytes and the drop count before the next exchange.
 */
#include "protocol/FrameReader.h"

#include "protocol/Frame.h"

namespace protocol {

FrameReader::FrameReader(std::size_t keep) : keep_(keep) { bytes_.reserve(keep < 65536 ? keep : 65536); }

void FrameReader::Clear() {
  bytes_.clear();
  dropped_ = 0;
}

void FrameReader::Feed(const uint8_t *bytes, std::size_t len) {
  // Bytes beyond the capacity are counted but not stored, so Size never exceeds keep.
  const std::size_t take = len < Room() ? len : Room();
  bytes_.insert(bytes_.end(), bytes, bytes + take);
  dropped_ += len - take;
}

std::size_t FrameReader::FrameLength() const {
  if (bytes_.size() < kHeadSize) return 0;
  return kHeadSize + (std::size_t(bytes_[2]) | std::size_t(bytes_[3]) << 8);
}

FrameReader::State FrameReader::Check(std::size_t maxFrame) const {
  const std::size_t n = bytes_.size();
  // The magic's bytes in wire order.
  if (n >= 1 && bytes_[0] != uint8_t(kFrameMagic & 0xFF)) return State::NotAFrame;
  if (n >= 2 && bytes_[1] != uint8_t(kFrameMagic >> 8)) return State::NotAFrame;
  const std::size_t frame = FrameLength();
  if (frame == 0) return State::NeedMore;
  if (frame > maxFrame) return State::TooLong;
  // A size field of 16 gives FrameLength 24, and the state becomes Whole once 24 bytes are in.
  return n >= frame ? State::Whole : State::NeedMore;
}

}  // namespace protocol
