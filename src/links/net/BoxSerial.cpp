#include "links/net/BoxSerial.h"

#include <memory>

#include "links/net/NetLink.h"
#include "protocol/BoxSession.h"
#include "protocol/Commands.h"
#include "protocol/SystemInfo.h"

namespace links {

SerialProbe AskBoxSerial(const QString& host, const SerialAsk& bounds) {
  auto link = std::make_shared<NetLink>(host);
  link->SetDeadline(bounds.deadline);
  link->SetCutFd(bounds.cancel ? bounds.cancel->Fd() : -1);
  protocol::BoxSession session(link);
  const protocol::Reply reply = protocol::get_system_info(session);
  // A reply too long or not a reply frame still came from something that answered.
  const bool answered =
      reply.Ok() || reply.outcome == protocol::Outcome::ReplyTooLong || reply.outcome == protocol::Outcome::BadReply;
  if (!answered) return {};
  // A reply without the field, or not JSON at all: an answer all the same.
  const protocol::SystemInfo info = protocol::ReadSystemInfoFields(reply.text);
  if (!info.IsObject()) return {SerialProbe::Outcome::NoSerial, {}, {}, reply.text};
  const QString serial = info.serial.TextIfAny();
  const QString mac = info.eth0.mac.TextIfAny().trimmed().toUpper();
  if (serial.isEmpty()) return {SerialProbe::Outcome::NoSerial, {}, mac, reply.text};
  return {SerialProbe::Outcome::Serial, serial, mac, reply.text};
}

}  // namespace links
