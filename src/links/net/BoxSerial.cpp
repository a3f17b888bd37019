#include "links/net/BoxSerial.h"

#include <memory>

#include "links/net/NetLink.h"
#include "protocol/BoxSession.h"
#include "protocol/Commands.h"
#include "util/JsonRead.h"

namespace links {

SerialProbe AskBoxSerial(const QString& host, const platform::Cancellation& cancel) {
  protocol::BoxSession session(std::make_shared<NetLink>(host));
  // Not owned: the caller's cancellation outlives this call.
  session.Watch(std::shared_ptr<const platform::Cancellation>(std::shared_ptr<void>(), &cancel));
  const protocol::Reply reply = protocol::get_system_info(session);
  // A reply too long or not a reply frame still came from something that answered.
  const bool answered =
      reply.Ok() || reply.outcome == protocol::Outcome::ReplyTooLong || reply.outcome == protocol::Outcome::BadReply;
  if (!answered) return {};
  try {
    const QString serial = util::json::JNode::Parse(reply.text.toStdString()).Field("mqtt").AsObject().Text("dvsno");
    if (!serial.isEmpty()) return {SerialProbe::Outcome::Serial, serial};
  } catch (const std::exception&) {
    // A reply without the field, or not JSON at all: an answer all the same.
  }
  return {SerialProbe::Outcome::NoSerial, QString()};
}

}  // namespace links
