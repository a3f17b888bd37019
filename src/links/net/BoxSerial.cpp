#include "links/net/BoxSerial.h"

#include <memory>

#include "links/net/NetLink.h"
#include "protocol/BoxSession.h"
#include "protocol/Commands.h"
#include "util/JsonRead.h"

namespace links {

namespace {

// A text field of an object in the reply; empty when missing or of another kind.
QString TextAt(const util::json::JNode& doc, const char* object, const char* field) {
  try {
    const util::json::JNode o = doc.Field(object);
    if (!o.IsObject()) return {};
    const util::json::JNode f = o.Field(field);
    if (f.IsAbsent() || f.IsObject() || f.IsList()) return {};
    return f.Value().ToText();
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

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
  const util::json::JNode doc = util::json::JNode::Parse(reply.text.toStdString());
  if (!doc.IsObject()) return {SerialProbe::Outcome::NoSerial, {}, {}, reply.text};
  const QString serial = TextAt(doc, "mqtt", "dvsno");
  const QString mac = TextAt(doc, "eth0", "mac").trimmed().toUpper();
  if (serial.isEmpty()) return {SerialProbe::Outcome::NoSerial, {}, mac, reply.text};
  return {SerialProbe::Outcome::Serial, serial, mac, reply.text};
}

}  // namespace links
