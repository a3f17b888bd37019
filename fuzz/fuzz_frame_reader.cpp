// The reply frame reader as the TCP and USB links use it: fed in any split,
// it must say what it says when fed the whole at once, and never keep more
// than it was given room for.
#include <cstdint>

#include "FuzzInput.h"
#include "protocol/Frame.h"
#include "protocol/FrameReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  const QByteArray whole(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
  using protocol::FrameReader;
  const size_t keep = protocol::kRecvBufferSize + 1024;
  for (size_t maxFrame : {size_t(protocol::kRecvBufferSize), size_t(64)}) {
    FrameReader once(keep);
    once.Feed(reinterpret_cast<const uint8_t *>(whole.constData()), size_t(whole.size()));
    FrameReader pieces(keep);
    FrameReader::State last = FrameReader::State::NeedMore;
    for (const QByteArray &c : fuzz::Chunks(whole, data[0])) {
      pieces.Feed(reinterpret_cast<const uint8_t *>(c.constData()), size_t(c.size()));
      const FrameReader::State st = pieces.Check(maxFrame);
      // A settled answer does not change as more bytes come.
      if (last == FrameReader::State::NotAFrame || last == FrameReader::State::TooLong) fuzz::Check(st == last);
      last = st;
    }
    fuzz::Check(once.Check(maxFrame) == pieces.Check(maxFrame));
    fuzz::Check(once.Size() == pieces.Size() && once.Size() <= keep);
    fuzz::Check(once.Dropped() == pieces.Dropped());
    if (once.Check(maxFrame) == FrameReader::State::Whole) fuzz::Check(once.FrameLength() <= once.Size());
  }
  return 0;
}
