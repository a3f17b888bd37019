#include "BoxFinder.h"

#include "discovery/AnnouncementWait.h"
#include "links/net/NetLink.h"
#include "protocol/Commands.h"
#include "protocol/ComPacket.h"
#include "util/JsonRead.h"

namespace backend {

std::optional<std::string> SerialAt(const std::string& host) {
  const QString address = QString::fromStdString(host);
  links::NetLink net([address] { return address; });
  ComPacket::Links links;
  links.net = &net;
  const ComPacket::Links previous = ComPacket::SetLinks(links);
  QString reply;
  const bool ok = ComPacket::get_system_info(ComPacket::kWayNetwork, reply);
  ComPacket::SetLinks(previous);
  if (!ok) return std::nullopt;
  try {
    const Json::JNode doc = Json::JNode::Parse(reply.toStdString());
    const std::string serial = doc.Field("mqtt").AsObject().Text("dvsno").toStdString();
    if (serial.empty()) return std::nullopt;
    return serial;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<std::string> FindBox(const std::string& serial, const std::string& lastHost,
                                   std::chrono::milliseconds time, std::string* error) {
  if (!lastHost.empty() && SerialAt(lastHost) == serial) return lastHost;
  std::optional<std::string> found;
  const bool listened = discovery::ListenForBoxes(
      time,
      [&](const discovery::AnnouncedBox& box) {
        if (box.address != lastHost && SerialAt(box.address) == serial) found = box.address;
        return found.has_value();
      },
      error);
  if (!listened) return std::nullopt;
  return found;
}

}  // namespace backend
