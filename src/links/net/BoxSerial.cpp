#include "links/net/BoxSerial.h"

#include "links/net/NetLink.h"
#include "protocol/ComPacket.h"
#include "protocol/Commands.h"
#include "util/JsonRead.h"

namespace links {

std::optional<QString> AskBoxSerial(const QString& host) {
  NetLink net([host] { return host; });
  ComPacket::Links through;
  through.net = &net;
  const ComPacket::Links previous = ComPacket::SetLinks(through);
  QString reply;
  const bool ok = ComPacket::get_system_info(ComPacket::kWayNetwork, reply);
  ComPacket::SetLinks(previous);
  if (!ok) return std::nullopt;
  try {
    const QString serial = Json::JNode::Parse(reply.toStdString()).Field("mqtt").AsObject().Text("dvsno");
    if (serial.isEmpty()) return std::nullopt;
    return serial;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace links
