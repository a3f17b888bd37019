#include "links/net/BoxSerial.h"

#include <memory>

#include "links/net/NetLink.h"
#include "protocol/BoxSession.h"
#include "protocol/Commands.h"
#include "util/JsonRead.h"

namespace links {

std::optional<QString> AskBoxSerial(const QString& host) {
  protocol::BoxSession session(std::make_shared<NetLink>(host));
  const protocol::Reply reply = protocol::get_system_info(session);
  if (!reply.Ok()) return std::nullopt;
  try {
    const QString serial = Json::JNode::Parse(reply.text.toStdString()).Field("mqtt").AsObject().Text("dvsno");
    if (serial.isEmpty()) return std::nullopt;
    return serial;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace links
