// The MQTT stream from a broker: the decoder fed in any split must give the
// packets it gives for the whole, and every packet goes through the body
// readers the client uses. A publish built by the client's own writer must
// read back unchanged.
#include <cstdint>
#include <vector>

#include "FuzzInput.h"
#include "links/mqtt/MqttCodec.h"

namespace {

struct Packet {
  links::mqtt::DecodeStatus status;
  uint8_t header;
  uint32_t length;
  QByteArray data;
  bool operator==(const Packet &) const = default;
};

constexpr uint32_t kMax = 4096;

std::vector<Packet> Decode(const std::vector<QByteArray> &chunks) {
  links::mqtt::PacketDecoder d(kMax);
  std::vector<Packet> out;
  for (const QByteArray &c : chunks) {
    d.Feed(c.constData(), size_t(c.size()));
    for (;;) {
      links::mqtt::Packet m;
      const links::mqtt::DecodeStatus st = d.Next(m);
      if (st == links::mqtt::DecodeStatus::NeedMore) break;
      out.push_back({st, m.fixedHeader, m.length, m.body});
      if (st == links::mqtt::DecodeStatus::Malformed) return out;
    }
    fuzz::Check(d.Pending() <= kMax + 5 + size_t(c.size()));
  }
  return out;
}

void ReadBody(const Packet &p) {
  if (p.status != links::mqtt::DecodeStatus::Ok) return;
  fuzz::Check(uint32_t(p.data.size()) <= kMax);
  int a = 0, b = 0;
  QByteArray topic, payload;
  switch (links::mqtt::PacketType(p.header >> 4)) {
    case links::mqtt::PacketType::ConnAck:
      (void)links::mqtt::ParseConnAck(p.data, a);
      break;
    case links::mqtt::PacketType::Publish:
      if (links::mqtt::ParsePublish(p.data, topic, payload))
        fuzz::Check(topic.size() + payload.size() + 2 <= p.data.size());
      break;
    case links::mqtt::PacketType::SubAck:
      (void)links::mqtt::ParseSubAck(p.data, a, b);
      break;
    case links::mqtt::PacketType::UnsubAck:
      (void)links::mqtt::ParseUnsubAck(p.data, a);
      break;
    default:
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  const QByteArray whole(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
  const std::vector<Packet> once = Decode({whole});
  const std::vector<Packet> pieces = Decode(fuzz::Chunks(whole, data[0]));
  fuzz::Check(once == pieces);
  for (const Packet &p : once) ReadBody(p);

  // Round trip through the writer: split the input into a topic and a payload.
  const qsizetype cut = whole.isEmpty() ? 0 : qsizetype(uint8_t(whole[0])) % (whole.size() + 1);
  const QByteArray topic = whole.left(cut), payload = whole.mid(cut);
  if (topic.size() <= 0xFFFF) {
    const std::vector<Packet> built = Decode({links::mqtt::BuildPublish(topic, payload, false)});
    if (topic.size() + payload.size() + 2 <= qsizetype(kMax)) {
      QByteArray t, pl;
      fuzz::Check(built.size() == 1 && built[0].status == links::mqtt::DecodeStatus::Ok);
      fuzz::Check(links::mqtt::ParsePublish(built[0].data, t, pl) && t == topic && pl == payload);
    } else {
      fuzz::Check(built.size() == 1 && built[0].status == links::mqtt::DecodeStatus::TooLarge);
    }
  }
  return 0;
}
