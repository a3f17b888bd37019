#pragma once
// MQTT 3.1.1 packets as plain bytes: the packets the client sends, the
// remaining-length field, a stream decoder and readers for the packets the
// client receives. Nothing here touches a socket, so every piece can be fed
// bytes directly.
#include <QByteArray>
#include <QList>
#include <cstddef>
#include <cstdint>

namespace links::mqtt {

// The control packet types, as the high four bits of the fixed header.
enum class PacketType : uint8_t {
  Reserved = 0,
  Connect = 1,
  ConnAck = 2,
  Publish = 3,
  PubAck = 4,
  PubRec = 5,
  PubRel = 6,
  PubComp = 7,
  Subscribe = 8,
  SubAck = 9,
  Unsubscribe = 10,
  UnsubAck = 11,
  PingReq = 12,
  PingResp = 13,
  Disconnect = 14,
};

inline constexpr char kProtocolName[] = "MQTT";
inline constexpr uint8_t kProtocolLevel = 4;  // 3.1.1
inline constexpr uint16_t kKeepAliveSeconds = 40;
// The largest value four remaining-length bytes can carry.
inline constexpr uint32_t kMaxRemainingLength = 268435455;

// 1 to 4 bytes, 7 bits each, least significant group first. Values above
// kMaxRemainingLength cannot be framed; asking for one is a bug of ours.
QByteArray EncodeRemainingLength(uint32_t length);

enum class DecodeStatus {
  Ok,
  NeedMore,
  Malformed,  // the stream cannot be framed any more
  TooLarge,   // a packet over the decoder's limit: skipped, framing goes on after it
};

// Reads a remaining length from the n bytes at p. On Ok, value and used are
// set; on NeedMore or Malformed (a fourth byte that still announces a fifth)
// they are left untouched.
DecodeStatus DecodeRemainingLength(const uint8_t *p, size_t n, uint32_t &value, size_t &used);

QByteArray BuildConnect(const QByteArray &clientId, const QByteArray &user, const QByteArray &pass,
                        uint16_t keepAlive = kKeepAliveSeconds);
QByteArray BuildPublish(const QByteArray &topic, const QByteArray &payload, bool retain);
QByteArray BuildSubscribe(uint16_t packetId, const QByteArray &topic);
QByteArray BuildUnsubscribe(uint16_t packetId, const QByteArray &topic);
// Many topic filters in one packet, all at QoS 0. The caller keeps the
// packet within kMaxRemainingLength (a few thousand serials are far below).
QByteArray BuildSubscribe(uint16_t packetId, const QList<QByteArray> &topics);
QByteArray BuildUnsubscribe(uint16_t packetId, const QList<QByteArray> &topics);
QByteArray BuildPingReq();
QByteArray BuildDisconnect();

// One received control packet.
struct Packet {
  uint8_t fixedHeader = 0;
  uint32_t length = 0;  // the remaining length: the body's size as announced
  QByteArray body;      // variable header and payload
  PacketType Type() const { return PacketType(fixedHeader >> 4); }
};

// Splits a byte stream into packets. Bytes are appended with Feed; Next
// hands out one whole packet at a time and keeps a partial one for later.
// After Malformed the stream cannot be framed any more and stays malformed.
class PacketDecoder {
 public:
  // A packet whose body would exceed maxPacket bytes is never buffered: Next
  // reports it once as TooLarge (out holds its fixed header and length, and
  // no body), and its bytes are dropped as they arrive.
  explicit PacketDecoder(uint32_t maxPacket) : maxPacket_(maxPacket) {}
  void Feed(const char *bytes, size_t n);
  DecodeStatus Next(Packet &out);
  size_t Pending() const { return size_t(buf_.size()); }

 private:
  QByteArray buf_;
  uint32_t maxPacket_;
  uint64_t skip_ = 0;  // bytes of a refused packet still to come
  bool broken_ = false;
};

// Readers of the packet bodies the client acts on. Each returns false for a
// body too short for its fields and leaves its outputs untouched then.
bool ParseConnAck(const QByteArray &data, int &returnCode);
bool ParsePublish(const QByteArray &data, QByteArray &topic, QByteArray &payload);
bool ParseSubAck(const QByteArray &data, int &messageId, int &grantedQoS);
// Every granted code of a SUBACK, one per filter asked for (0x80: refused).
bool ParseSubAckCodes(const QByteArray &data, int &messageId, QByteArray &codes);
bool ParseUnsubAck(const QByteArray &data, int &messageId);

}  // namespace links::mqtt
