/*
 * Encodes outgoing MQTT 3.1.1 packets and frames and parses incoming ones. Each builder puts
 * together a variable header and a payload, and BuildPacket puts the type-and-flags byte and the
 * remaining-length bytes in front of them. PacketDecoder keeps bytes from Feed; Next splits off
 * one whole packet at a time. For a body over its limit, Next reports TooLarge and sets skip_, so
 * Feed drops the rest of that packet as it arrives. The Parse functions read fields from a packet
 * body and return false when it is too short for them.
 */
#include "MqttCodec.h"

#include <algorithm>
#include <cassert>

namespace links::mqtt {

namespace {

uint16_t BigEndian16(const QByteArray &data, qsizetype at) {
  // Reads data[at] and data[at + 1]; callers check the size first.
  return uint16_t((uint8_t(data[at]) << 8) | uint8_t(data[at + 1]));
}

void AppendBigEndian16(QByteArray &out, uint16_t v) {
  out.append(char(v >> 8));
  out.append(char(v & 0xFF));
}

uint8_t FixedHeader(PacketType type, bool dup, uint8_t qos, bool retain) {
  // The type goes in the high nibble and the flags in the low one: type 3 with QoS 0 and retain
  // set gives 0x30 | 0x01 = 0x31.
  return uint8_t((uint8_t(type) << 4) | (dup ? 0x08 : 0) | ((qos & 0x03) << 1) | (retain ? 0x01 : 0));
}

// Two bytes, big-endian count, then the bytes themselves.
QByteArray LengthPrefixed(const QByteArray &str) {
  // The prefix holds at most 65535; longer strings are a bug of the caller.
  assert(str.size() <= 0xFFFF);
  QByteArray out;
  AppendBigEndian16(out, uint16_t(str.size()));
  out.append(str);
  return out;
}

QByteArray BuildPacket(uint8_t fixedHeader, const QByteArray &variableHead, const QByteArray &payload) {
  QByteArray packet;
  const uint32_t remaining = uint32_t(variableHead.size() + payload.size());
  // One header byte plus at most four length bytes plus the body, so the appends below need no
  // reallocation.
  packet.reserve(qsizetype(1 + 4 + remaining));
  packet.append(char(fixedHeader));
  packet.append(EncodeRemainingLength(remaining));
  packet.append(variableHead);
  packet.append(payload);
  return packet;
}

}  // namespace

QByteArray EncodeRemainingLength(uint32_t length) {
  assert(length <= kMaxRemainingLength);
  QByteArray out;
  // Seven bits per byte, low digits first, with the high bit meaning more follow: 321 gives 65 |
  // 0x80 = 0xC1, then 2 = 0x02.
  do {
    uint8_t digit = uint8_t(length % 128);
    length /= 128;
    if (length > 0) digit |= 0x80;
    out.append(char(digit));
  } while (length > 0 && out.size() < 4);
  return out;
}

// Reverses the encoding: 0xC1 0x02 gives 65 + 2 * 128 = 321 with used 2. NeedMore means the bytes
// ended before one without the high bit.
DecodeStatus DecodeRemainingLength(const uint8_t *p, size_t n, uint32_t &value, size_t &used) {
  uint32_t v = 0;
  uint32_t multiplier = 1;
  for (size_t i = 0; i < 4; ++i) {
    if (i >= n) return DecodeStatus::NeedMore;
    v += uint32_t(p[i] & 0x7F) * multiplier;
    if ((p[i] & 0x80) == 0) {
      value = v;
      used = i + 1;
      return DecodeStatus::Ok;
    }
    multiplier *= 128;
  }
  return DecodeStatus::Malformed;  // a fifth length byte announced
}

QByteArray BuildConnect(const QByteArray &clientId, const QByteArray &user, const QByteArray &pass,
                        uint16_t keepAlive) {
  QByteArray head = LengthPrefixed(kProtocolName);
  head.append(char(kProtocolLevel));
  // User name, password and clean session; no will. The two credential
  // flags stay set even for empty credentials.
  head.append(char(0xC2));
  // Keep-alive goes big-endian after the flags byte, ahead of the payload strings.
  AppendBigEndian16(head, keepAlive);
  QByteArray payload = LengthPrefixed(clientId);
  payload.append(LengthPrefixed(user));
  payload.append(LengthPrefixed(pass));
  return BuildPacket(FixedHeader(PacketType::Connect, false, 0, false), head, payload);
}

QByteArray BuildPublish(const QByteArray &topic, const QByteArray &payload, bool retain) {
  return BuildPacket(FixedHeader(PacketType::Publish, false, 0, retain), LengthPrefixed(topic), payload);
}

QByteArray BuildSubscribe(uint16_t packetId, const QByteArray &topic) {
  QByteArray head;
  AppendBigEndian16(head, packetId);
  QByteArray payload = LengthPrefixed(topic);
  payload.append(char(0));  // requested QoS 0
  // QoS 1 in this header sets the flag bits to 0010, which the standard requires for SUBSCRIBE;
  // the messages themselves stay QoS 0.
  return BuildPacket(FixedHeader(PacketType::Subscribe, false, 1, false), head, payload);
}

QByteArray BuildUnsubscribe(uint16_t packetId, const QByteArray &topic) {
  QByteArray head;
  AppendBigEndian16(head, packetId);
  return BuildPacket(FixedHeader(PacketType::Unsubscribe, false, 1, false), head, LengthPrefixed(topic));
}

QByteArray BuildSubscribe(uint16_t packetId, const QList<QByteArray> &topics) {
  QByteArray head;
  AppendBigEndian16(head, packetId);
  QByteArray payload;
  for (const QByteArray &topic : topics) {
    payload.append(LengthPrefixed(topic));
    // Each filter is followed by its own requested-QoS byte of 0.
    payload.append(char(0));
  }
  return BuildPacket(FixedHeader(PacketType::Subscribe, false, 1, false), head, payload);
}

QByteArray BuildUnsubscribe(uint16_t packetId, const QList<QByteArray> &topics) {
  QByteArray head;
  AppendBigEndian16(head, packetId);
  QByteArray payload;
  // UNSUBSCRIBE carries only the filters, with no QoS bytes.
  for (const QByteArray &topic : topics) payload.append(LengthPrefixed(topic));
  return BuildPacket(FixedHeader(PacketType::Unsubscribe, false, 1, false), head, payload);
}

// With no body the packet is two bytes: the header, then a length of 0.
QByteArray BuildPingReq() { return BuildPacket(FixedHeader(PacketType::PingReq, false, 0, false), {}, {}); }

QByteArray BuildDisconnect() { return BuildPacket(FixedHeader(PacketType::Disconnect, false, 0, false), {}, {}); }

void PacketDecoder::Feed(const char *bytes, size_t n) {
  // Bytes still owed to a too-large packet are dropped first: with skip_ 100, a feed of 40 drops
  // all 40 (skip_ 60), and a following feed of 80 drops 60 and keeps 20.
  const size_t dropped = size_t(std::min<uint64_t>(skip_, n));
  skip_ -= dropped;
  buf_.append(bytes + dropped, qsizetype(n - dropped));
}

DecodeStatus PacketDecoder::Next(Packet &out) {
  // Once broken, every call fails until the decoder is replaced, as Connect does.
  if (broken_) return DecodeStatus::Malformed;
  if (buf_.isEmpty()) return DecodeStatus::NeedMore;
  const auto *p = reinterpret_cast<const uint8_t *>(buf_.constData());
  const size_t have = size_t(buf_.size());
  uint32_t length = 0;
  size_t used = 0;
  const DecodeStatus st = DecodeRemainingLength(p + 1, have - 1, length, used);
  if (st == DecodeStatus::Malformed) {
    broken_ = true;
    buf_.clear();
    return DecodeStatus::Malformed;
  }
  if (st == DecodeStatus::NeedMore) return st;
  // A 321-byte body with two length bytes gives 1 + 2 + 321 = 324.
  const size_t total = 1 + used + size_t(length);
  // The size check comes before waiting for the whole packet, so an oversize body is never
  // buffered: with total 324 and 100 bytes in hand, the 100 are removed and skip_ becomes 224.
  if (length > maxPacket_) {
    out.fixedHeader = p[0];
    out.length = length;
    out.body.clear();
    const size_t now = std::min(have, total);
    skip_ = total - now;
    buf_.remove(0, qsizetype(now));
    return DecodeStatus::TooLarge;
  }
  if (have < total) return DecodeStatus::NeedMore;
  out.fixedHeader = p[0];
  out.length = length;
  // The body starts after the fixed header and its length bytes.
  out.body = buf_.mid(qsizetype(1 + used), qsizetype(length));
  buf_.remove(0, qsizetype(total));
  return DecodeStatus::Ok;
}

bool ParseConnAck(const QByteArray &data, int &returnCode) {
  if (data.size() < 2) return false;
  // Only a body of 2 or 3 bytes carries the code where it is read; a longer
  // one is taken as accepted.
  returnCode = data.size() <= 3 ? uint8_t(data[1]) : 0;
  return true;
}

bool ParsePublish(const QByteArray &data, QByteArray &topic, QByteArray &payload) {
  if (data.size() < 2) return false;
  const qsizetype topicLen = BigEndian16(data, 0);
  // The topic must fit in what follows the two-byte prefix; the rest of the body is the payload.
  if (topicLen > data.size() - 2) return false;
  topic = data.mid(2, topicLen);
  payload = data.mid(2 + topicLen);
  return true;
}

bool ParseSubAck(const QByteArray &data, int &messageId, int &grantedQoS) {
  if (data.size() < 2) return false;
  messageId = BigEndian16(data, 0);
  // The first return code, or 0 when the body has none.
  grantedQoS = data.size() > 2 ? uint8_t(data[2]) : 0;
  return true;
}

bool ParseSubAckCodes(const QByteArray &data, int &messageId, QByteArray &codes) {
  if (data.size() < 2) return false;
  messageId = BigEndian16(data, 0);
  // The return codes, one byte for each filter in the order they were subscribed.
  codes = data.mid(2);
  return true;
}

bool ParseUnsubAck(const QByteArray &data, int &messageId) {
  if (data.size() < 2) return false;
  messageId = BigEndian16(data, 0);
  return true;
}

}  // namespace links::mqtt
