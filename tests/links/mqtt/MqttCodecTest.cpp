// Packet bytes written by hand from the MQTT 3.1.1 layout, field by field;
// the expected bytes never come from our own encoder.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "MqttCodec.h"
#include "MqttTestUtil.h"

using mqtttest::Bytes;
using mqtttest::Hex;
using namespace links::mqtt;

TEST(MqttCodec, SentPacketsMatchHandWrittenBytes) {
  struct Case {
    const char *what;
    QByteArray built;
    QByteArray expected;
  };
  const Case cases[] = {
      {"CONNECT abc/u/empty password", BuildConnect("abc", "u", ""),
       Bytes({0x10, 0x14,                      // CONNECT, remaining length 20
              0x00, 0x04, 'M', 'Q', 'T', 'T',  // protocol name
              0x04,                            // level 4
              0xC2,                            // user name + password + clean session
              0x00, 0x28,                      // keep-alive 40 s
              0x00, 0x03, 'a', 'b', 'c',       // client id
              0x00, 0x01, 'u',                 // user name
              0x00, 0x00})},                   // empty password, still present
      {"CONNECT with empty credentials", BuildConnect("", "", ""),
       Bytes({0x10, 0x10, 0x00, 0x04, 'M', 'Q', 'T', 'T', 0x04, 0xC2, 0x00, 0x28, 0x00, 0x00, 0x00, 0x00, 0x00,
              0x00})},  // three empty strings
      {"SUBSCRIBE t id 1", BuildSubscribe(1, "t"),
       Bytes({0x82, 0x06,       // SUBSCRIBE with flag bits 0010, length 6
              0x00, 0x01,       // packet id 1
              0x00, 0x01, 't',  // topic
              0x00})},          // requested QoS 0
      {"UNSUBSCRIBE t id 2", BuildUnsubscribe(2, "t"),
       Bytes({0xA2, 0x05,  // UNSUBSCRIBE with flag bits 0010, length 5
              0x00, 0x02,  // packet id 2
              0x00, 0x01, 't'})},
      {"SUBSCRIBE id 0x1234", BuildSubscribe(0x1234, "ab"),
       Bytes({0x82, 0x07, 0x12, 0x34, 0x00, 0x02, 'a', 'b', 0x00})},  // id big-endian
      {"PUBLISH t/x", BuildPublish("t", "x", false),
       Bytes({0x30, 0x04,       // PUBLISH QoS 0, length 4
              0x00, 0x01, 't',  // topic, no packet id at QoS 0
              'x'})},           // payload without prefix
      {"PUBLISH retained", BuildPublish("t", "x", true), Bytes({0x31, 0x04, 0x00, 0x01, 't', 'x'})},
      {"PUBLISH empty payload", BuildPublish("ab", "", false), Bytes({0x30, 0x04, 0x00, 0x02, 'a', 'b'})},
      {"PINGREQ", BuildPingReq(), Bytes({0xC0, 0x00})},
      {"DISCONNECT", BuildDisconnect(), Bytes({0xE0, 0x00})},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Hex(c.built), Hex(c.expected)) << c.what;
  }
}

TEST(MqttCodec, RemainingLengthBoundaries) {
  struct Case {
    uint32_t value;
    QByteArray bytes;
  };
  const Case cases[] = {
      {0, Bytes({0x00})},
      {127, Bytes({0x7F})},
      {128, Bytes({0x80, 0x01})},
      {16383, Bytes({0xFF, 0x7F})},
      {16384, Bytes({0x80, 0x80, 0x01})},
      {2097151, Bytes({0xFF, 0xFF, 0x7F})},
      {2097152, Bytes({0x80, 0x80, 0x80, 0x01})},
      {268435455, Bytes({0xFF, 0xFF, 0xFF, 0x7F})},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Hex(EncodeRemainingLength(c.value)), Hex(c.bytes)) << c.value;
    uint32_t v = 0;
    size_t used = 0;
    const auto *p = reinterpret_cast<const uint8_t *>(c.bytes.constData());
    ASSERT_EQ(DecodeRemainingLength(p, size_t(c.bytes.size()), v, used), DecodeStatus::Ok) << c.value;
    EXPECT_EQ(v, c.value);
    EXPECT_EQ(used, size_t(c.bytes.size()));
    // Every shorter prefix asks for more and leaves the outputs alone.
    for (qsizetype n = 0; n < c.bytes.size(); ++n) {
      uint32_t v2 = 7;
      size_t used2 = 9;
      EXPECT_EQ(DecodeRemainingLength(p, size_t(n), v2, used2), DecodeStatus::NeedMore) << c.value << " n=" << n;
      EXPECT_EQ(v2, 7u);
      EXPECT_EQ(used2, 9u);
    }
  }
  // A fourth byte that still announces a fifth cannot be framed.
  const QByteArray five = Bytes({0x80, 0x80, 0x80, 0x80, 0x01});
  uint32_t v = 7;
  size_t used = 9;
  EXPECT_EQ(DecodeRemainingLength(reinterpret_cast<const uint8_t *>(five.constData()), 5, v, used),
            DecodeStatus::Malformed);
  EXPECT_EQ(v, 7u);
  EXPECT_EQ(used, 9u);
}

TEST(MqttCodec, DecoderReturnsWholePacketsAtEverySplit) {
  // CONNACK, a PUBLISH of a/b "hi", a SUBACK, a PINGRESP and a PUBLISH whose
  // body of 200 bytes needs two length bytes (C8 01).
  QByteArray big = Bytes({0x30, 0xC8, 0x01, 0x00, 0x01, 'z'});
  big.append(QByteArray(197, 'p'));
  const QByteArray stream = Bytes({0x20, 0x02, 0x00, 0x00, 0x30, 0x07, 0x00, 0x03, 'a',  '/',
                                   'b',  'h',  'i',  0x90, 0x03, 0x00, 0x01, 0x00, 0xD0, 0x00}) +
                            big;
  const QByteArray expectedHeaders = Bytes({0x20, 0x30, 0x90, 0xD0, 0x30});
  for (qsizetype a = 0; a <= stream.size(); ++a) {
    for (qsizetype b = a; b <= stream.size(); b += 3) {
      PacketDecoder d(1u << 16);
      QByteArray headers;
      QByteArray lastData;
      for (const auto &piece : {stream.left(a), stream.mid(a, b - a), stream.mid(b)}) {
        d.Feed(piece.constData(), size_t(piece.size()));
        Packet m;
        DecodeStatus st;
        while ((st = d.Next(m)) == DecodeStatus::Ok) {
          headers.append(char(m.fixedHeader));
          lastData = m.body;
        }
        ASSERT_EQ(st, DecodeStatus::NeedMore) << "split " << a << "," << b;
      }
      ASSERT_EQ(Hex(headers), Hex(expectedHeaders)) << "split " << a << "," << b;
      EXPECT_EQ(lastData.size(), 200);
      EXPECT_EQ(d.Pending(), 0u);
    }
  }
}

TEST(MqttCodec, DecoderRefusesUnframeableStreams) {
  const struct {
    const char *what;
    QByteArray bytes;
  } cases[] = {
      {"fifth length byte", Bytes({0x30, 0x80, 0x80, 0x80, 0x80, 0x01, 0x00})},
  };
  for (const auto &c : cases) {
    PacketDecoder d(16384);
    d.Feed(c.bytes.constData(), size_t(c.bytes.size()));
    Packet m;
    EXPECT_EQ(d.Next(m), DecodeStatus::Malformed) << c.what;
    // It stays refused: no resynchronising on bytes in the middle of a packet.
    d.Feed("\xD0\x00", 2);
    EXPECT_EQ(d.Next(m), DecodeStatus::Malformed) << c.what;
  }
}

// A packet over the limit is reported once and skipped without being
// buffered, wherever the stream is cut; the packet after it is framed.
TEST(MqttCodec, OversizePacketIsSkippedAndFramingGoesOn) {
  // PUBLISH with a body of 300 bytes (AC 02) against a limit of 256.
  QByteArray big = Bytes({0x30, 0xAC, 0x02, 0x00, 0x01, 'z'});
  big.append(QByteArray(297, 'p'));
  const QByteArray stream = big + Bytes({0xD0, 0x00});
  for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
    PacketDecoder d(256);
    std::vector<std::pair<DecodeStatus, int>> seen;
    for (const auto &piece : {stream.left(cut), stream.mid(cut)}) {
      d.Feed(piece.constData(), size_t(piece.size()));
      Packet m;
      DecodeStatus st;
      while ((st = d.Next(m)) != DecodeStatus::NeedMore) {
        ASSERT_NE(st, DecodeStatus::Malformed) << "cut " << cut;
        seen.emplace_back(st, int(m.fixedHeader));
        EXPECT_LE(d.Pending(), 256u) << "cut " << cut;
      }
    }
    const std::vector<std::pair<DecodeStatus, int>> expected = {{DecodeStatus::TooLarge, 0x30},
                                                                {DecodeStatus::Ok, 0xD0}};
    EXPECT_EQ(seen, expected) << "cut " << cut;
    EXPECT_EQ(d.Pending(), 0u);
  }
}

TEST(MqttCodec, ReceivedBodies) {
  int rc = -1;
  struct ConnAck {
    QByteArray body;
    bool ok;
    int code;
  };
  const ConnAck connacks[] = {
      {Bytes({0x00, 0x00}), true, 0},
      {Bytes({0x00, 0x05}), true, 5},
      {Bytes({0x01, 0x04, 0x09}), true, 4},
      {Bytes({0x00, 0x05, 0x00, 0x00}), true, 0},  // four bytes: the code is not read
      {Bytes({0x05}), false, -1},                  // too short
      {QByteArray(), false, -1},
  };
  for (const auto &c : connacks) {
    rc = -1;
    EXPECT_EQ(ParseConnAck(c.body, rc), c.ok) << Hex(c.body);
    EXPECT_EQ(rc, c.code) << Hex(c.body);
  }

  QByteArray topic = "untouched", payload = "untouched";
  ASSERT_TRUE(ParsePublish(Bytes({0x00, 0x03, 'a', '/', 'b', 'h', 'i'}), topic, payload));
  EXPECT_EQ(topic, "a/b");
  EXPECT_EQ(payload, "hi");
  ASSERT_TRUE(ParsePublish(Bytes({0x00, 0x01, 't'}), topic, payload));
  EXPECT_EQ(topic, "t");
  EXPECT_TRUE(payload.isEmpty());
  for (const QByteArray &bad :
       {QByteArray(), Bytes({0x00}), Bytes({0x00, 0x04, 'a', 'b', 'c'}), Bytes({0xFF, 0xFF, 'a'})}) {
    topic = payload = "untouched";
    EXPECT_FALSE(ParsePublish(bad, topic, payload)) << Hex(bad);
    EXPECT_EQ(topic, "untouched");
    EXPECT_EQ(payload, "untouched");
  }

  int id = -1, qos = -1;
  ASSERT_TRUE(ParseSubAck(Bytes({0x00, 0x01, 0x00}), id, qos));
  EXPECT_EQ(id, 1);
  EXPECT_EQ(qos, 0);
  ASSERT_TRUE(ParseSubAck(Bytes({0x12, 0x34, 0x80}), id, qos));
  EXPECT_EQ(id, 0x1234);
  EXPECT_EQ(qos, 0x80);
  ASSERT_TRUE(ParseSubAck(Bytes({0x00, 0x07}), id, qos));  // no QoS byte: 0
  EXPECT_EQ(id, 7);
  EXPECT_EQ(qos, 0);
  id = -1;
  EXPECT_FALSE(ParseSubAck(Bytes({0x00}), id, qos));
  EXPECT_FALSE(ParseUnsubAck(Bytes({0x00}), id));
  EXPECT_EQ(id, -1);
  ASSERT_TRUE(ParseUnsubAck(Bytes({0x00, 0x02}), id));
  EXPECT_EQ(id, 2);
}
