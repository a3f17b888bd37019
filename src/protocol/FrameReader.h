#pragma once
// Finds one reply frame in a byte stream as it arrives, in whatever pieces
// the link delivers it: feed the bytes, then ask whether a whole frame is
// there, more is needed, or the bytes are no frame at all. Plain bytes in,
// no socket or device: the TCP and USB links share it, and a test can feed
// any split.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace protocol {

class FrameReader {
 public:
  enum class State {
    NeedMore,   // no whole frame yet
    Whole,      // the header and the size payload bytes it announces are in
    NotAFrame,  // the bytes do not start with the frame magic 55 AA
    TooLong,    // the header announces more than the caller can take
  };

  // Keeps at most keep bytes; what arrives beyond them is dropped (and
  // counted in Dropped()).
  explicit FrameReader(std::size_t keep);

  void Clear();
  void Feed(const uint8_t *bytes, std::size_t len);

  // The state for a caller that takes frames of at most maxFrame bytes,
  // header included.
  State Check(std::size_t maxFrame) const;
  // Header plus announced payload; 0 until the 8 header bytes are in.
  std::size_t FrameLength() const;

  const uint8_t *Data() const { return bytes_.data(); }
  std::size_t Size() const { return bytes_.size(); }
  std::size_t Room() const { return keep_ - bytes_.size(); }
  std::size_t Dropped() const { return dropped_; }

 private:
  std::size_t keep_;
  std::vector<uint8_t> bytes_;
  std::size_t dropped_ = 0;
};

}  // namespace protocol
