#include "protocol/ComPacket.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>

#include "util/ErrorReport.h"

namespace ComPacket {

namespace {

// The context this file's texts are translated in.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(ComPacket)
};

}  // namespace

uint8_t SendPacketBuffer[kPacketBufferSize];
uint8_t RecvPacketBuffer[kRecvBufferSize];

namespace {

// The last reply over MQTT, as bare text. It is copied behind a header in
// RecvPacketBuffer, so it may hold no more than the payload part of it.
uint8_t mqttbuf[kMaxReplyPayload];

Links g_links;
bool g_inFlight = false;

// Held for the whole exchange, released also when a link raises.
class InFlight {
 public:
  InFlight() {
    if (g_inFlight) {
      throw SFunc::AppError(
          Tr::tr("Another command to the print server is still running; please wait for it to finish"));
    }
    g_inFlight = true;
  }
  ~InFlight() { g_inFlight = false; }
  InFlight(const InFlight&) = delete;
  InFlight& operator=(const InFlight&) = delete;
};

void PutLe16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

[[noreturn]] void MissingLink(const char* what) {
  throw SFunc::AppError(Tr::tr("No %1 link is available in this program").arg(QLatin1String(what)));
}

void CheckFits(const QByteArray& text) {
  if (std::size_t(text.size()) > kMaxPayload) {
    throw SFunc::AppError(
        Tr::tr("The command is too long to send (%1 bytes of text; at most %2 fit)").arg(text.size()).arg(kMaxPayload));
  }
}

}  // namespace

int32_t get_crc(const uint8_t* p, std::size_t size) {
  uint32_t sum = 0;
  for (std::size_t i = 0; i < size; ++i) sum += p[i];
  return int32_t(sum);
}

int build_json_command(const QByteArray& json) {
  CheckFits(json);
  const auto* text = reinterpret_cast<const uint8_t*>(json.constData());
  const std::size_t size = std::size_t(json.size());
  PutLe16(SendPacketBuffer, kFrameMagic);
  PutLe16(SendPacketBuffer + 2, uint16_t(size));
  PutLe32(SendPacketBuffer + 4, uint32_t(get_crc(text, size)));
  if (size) std::memcpy(SendPacketBuffer + kHeadSize, text, size);
  return int(kHeadSize + size);
}

Links SetLinks(const Links& links) {
  const Links previous = g_links;
  g_links = links;
  return previous;
}

bool ExchangeInProgress() { return g_inFlight; }

Outcome Exchange(int way, const QByteArray& text, uint32_t usbWaitMs) {
  // Refusals come first, so that a refused command leaves the buffers of the
  // last one (or of the one in flight) as they are.
  CheckFits(text);
  InFlight guard;
  if (way == kWayUsb && !g_links.usb) MissingLink("USB");
  if (way == kWayNetwork && !g_links.net) MissingLink("network");
  if (way != kWayUsb && way != kWayNetwork && !g_links.mqtt) MissingLink("Internet");

  std::memset(SendPacketBuffer, 0, sizeof SendPacketBuffer);
  std::memset(RecvPacketBuffer, 0, sizeof RecvPacketBuffer);
  const int frameLen = build_json_command(text);
  uint32_t len = 0;

  if (way == kWayUsb) {
    UsbOps& usb = *g_links.usb;
    usb.OpenUsb();
    usb.WriteUSB(SendPacketBuffer, frameLen);
    const bool whole = usb.ReadUSB(RecvPacketBuffer, kRecvBufferSize, len, usbWaitMs, false);
    usb.CloseUSB();
    return whole ? Outcome::Received : Outcome::NoReply;
  }
  if (way == kWayNetwork) {
    NetOps& net = *g_links.net;
    if (!net.OpenNet()) return Outcome::LinkNotOpened;
    net.WriteNet(SendPacketBuffer, frameLen);
    net.ReadNet(RecvPacketBuffer, kRecvBufferSize, len);
    net.CloseNet();
    return Outcome::Received;
  }
  MqttOps& mqtt = *g_links.mqtt;
  if (!mqtt.OpenMQTT()) return Outcome::LinkNotOpened;
  mqtt.WriteMQTT(text.constData(), int(text.size()));
  std::memset(mqttbuf, 0, sizeof mqttbuf);
  mqtt.ReadMQTT(mqttbuf, sizeof mqttbuf, len);
  mqtt.CloseMQTT();
  // A link that reports more than it was given room for is not believed.
  len = std::min<uint32_t>(len, sizeof mqttbuf);
  PutLe16(RecvPacketBuffer + 2, uint16_t(len));
  std::memcpy(RecvPacketBuffer + kHeadSize, mqttbuf, len);
  return Outcome::Received;
}

QByteArray ReplyBytes() {
  const char* begin = reinterpret_cast<const char*>(RecvPacketBuffer + kHeadSize);
  const char* end = reinterpret_cast<const char*>(RecvPacketBuffer + kRecvBufferSize);
  return QByteArray(begin, std::find(begin, end, '\0') - begin);
}

}  // namespace ComPacket
