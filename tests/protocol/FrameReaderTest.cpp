// The frame reader against frames written by hand, fed whole and split at
// every offset: any split must end in the state the whole input gives.
#include <gtest/gtest.h>

#include "HandFrame.h"
#include "protocol/FrameReader.h"

namespace {

using protocol::FrameReader;
using State = FrameReader::State;
using testframe::HandFrame;

// Turns a state into text for the failure message.
const char *Name(State s) {
  switch (s) {
    case State::NeedMore:
      return "NeedMore";
    case State::Whole:
      return "Whole";
    case State::NotAFrame:
      return "NotAFrame";
    case State::TooLong:
      return "TooLong";
  }
  // Reached only for a value outside the enum.
  return "?";
}

// Feeds the input as two pieces split at cut, then checks it. At cut 0 the first piece is empty,
// and at cut equal to the size the second is. keep is the reader's room in bytes.
State FeedInTwo(const QByteArray &bytes, qsizetype cut, std::size_t keep, std::size_t maxFrame) {
  FrameReader r(keep);
  r.Feed(reinterpret_cast<const uint8_t *>(bytes.constData()), std::size_t(cut));
  r.Feed(reinterpret_cast<const uint8_t *>(bytes.constData()) + cut, std::size_t(bytes.size() - cut));
  return r.Check(maxFrame);
}

}  // namespace

// The limit of 4096 includes the 8-byte header: 4088 payload bytes give exactly 4096 (Whole), and
// 4089 give 4097 (TooLong). The header stating 0xFFFF is TooLong from the header alone, before any
// payload arrives.
TEST(FrameReader, StatesOfWholeAndSplitInput) {
  const QByteArray reply = HandFrame(R"({"ret":0})");
  struct Row {
    const char *what;
    QByteArray bytes;
    std::size_t maxFrame;
    State expected;
  } rows[] = {
      {"a whole frame", reply, 4096, State::Whole},
      {"a whole frame and more after it", reply + "junk", 4096, State::Whole},
      {"a frame of exactly the limit", HandFrame(QByteArray(4088, 'x')), 4096, State::Whole},
      {"one byte over the limit", HandFrame(QByteArray(4089, 'x')), 4096, State::TooLong},
      {"a header announcing more than the limit", HandFrame("", 0xFFFF), 4096, State::TooLong},
      {"the header alone", reply.left(8), 4096, State::NeedMore},
      {"part of the header", reply.left(5), 4096, State::NeedMore},
      {"the payload cut short", reply.left(reply.size() - 1), 4096, State::NeedMore},
      {"an empty frame", HandFrame(""), 4096, State::Whole},
      {"nothing", QByteArray(), 4096, State::NeedMore},
      {"plain text", R"({"ret":0})", 4096, State::NotAFrame},
      {"the magic's bytes the wrong way", HandFrame("x", -1, testframe::Magic::Announcement), 4096, State::NotAFrame},
      {"a good first byte and a bad second", QByteArray::fromHex("55AB"), 4096, State::NotAFrame},
  };
  // The room of 70000 is larger than any row, so nothing is dropped and only the split point
  // varies.
  for (const auto &r : rows) {
    for (qsizetype cut = 0; cut <= r.bytes.size(); ++cut) {
      const State got = FeedInTwo(r.bytes, cut, 70000, r.maxFrame);
      EXPECT_EQ(got, r.expected) << r.what << " cut at " << cut << ": " << Name(got);
      // Stops at the first wrong split of a row, so one fault does not produce a failure for every
      // offset.
      if (got != r.expected) break;
    }
  }
}

// The room is only 10 bytes, against an 18-byte frame of 8 header bytes plus 10 payload bytes.
TEST(FrameReader, KeepsNoMoreThanItsRoomAndCountsTheRest) {
  FrameReader r(10);
  const QByteArray frame = HandFrame("0123456789");
  r.Feed(reinterpret_cast<const uint8_t *>(frame.constData()), std::size_t(frame.size()));
  // The first 10 bytes are kept and the other 8 are counted as dropped, not stored.
  EXPECT_EQ(r.Size(), 10u);
  EXPECT_EQ(r.Room(), 0u);
  EXPECT_EQ(r.Dropped(), std::size_t(frame.size() - 10));
  // The length 18 comes from the header, which lies within the 10 bytes kept.
  EXPECT_EQ(r.FrameLength(), 18u);
  EXPECT_EQ(r.Check(4096), State::NeedMore) << "the rest never fits: the caller's wait ends it";
  // Clear empties the kept bytes, the dropped count and the stated length alike.
  r.Clear();
  EXPECT_EQ(r.Size(), 0u);
  EXPECT_EQ(r.Dropped(), 0u);
  EXPECT_EQ(r.FrameLength(), 0u);
}
