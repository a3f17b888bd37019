#include "fleet/AskBox.h"

#include <memory>

#include "fleet/StatusText.h"
#include "links/net/NetLink.h"
#include "protocol/Commands.h"

namespace fleet {

namespace {

std::unique_ptr<protocol::BoxSession> SessionWith(const QString& address) {
  return std::make_unique<protocol::BoxSession>(std::make_shared<links::NetLink>(address));
}

}  // namespace

BoxStatus AskStatus(const QString& address, bool withAddresses) {
  BoxStatus status;
  const auto session = SessionWith(address);
  const protocol::Reply info = protocol::get_system_info(*session);
  if (!info.Ok()) {
    status.reason = info.message;
    return status;
  }
  if (auto bad = ReadSystemInfo(info.text, status)) {
    status.reason = *bad;
    return status;
  }
  status.ok = true;
  if (withAddresses) {
    const protocol::Reply net = protocol::get_network_info(*session);
    // The status stands without the addresses: a box that answered is answering.
    if (net.Ok()) status.addresses = ReadNetworkAddresses(net.text);
  }
  return status;
}

ApplyResult ApplySetting(const QString& address, const FleetSetting& setting) {
  ApplyResult result;
  const auto session = SessionWith(address);
  const protocol::Reply reply = Send(*session, setting);
  if (!reply.Ok()) {
    result.outcome = ApplyOutcome::NotAnswered;
    result.message = reply.message;
  } else if (auto refusal = RefusalIn(reply.text)) {
    result.outcome = ApplyOutcome::Refused;
    result.message = *refusal;
  } else {
    result.outcome = ApplyOutcome::Answered;
    result.restartNeeded = NeedsRestart(setting.kind);
  }
  return result;
}

}  // namespace fleet
