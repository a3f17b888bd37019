/*
 * Asks one box over a session of its own. The address overloads wrap a network link and pass it to
 * the link overloads. These open a session watched by the run's cancellation, send the request,
 * and sort the reply into a BoxStatus or an ApplyResult.
 */
#include "fleet/AskBox.h"

#include <memory>

#include "fleet/StatusText.h"
#include "links/net/NetLink.h"
#include "protocol/Commands.h"

namespace fleet {

namespace {

std::unique_ptr<protocol::BoxSession> SessionWith(std::shared_ptr<protocol::Link> link,
                                                  const platform::Cancellation& cancel) {
  // The session takes the link; the aliasing shared_ptr with an empty owner gives Watch the
  // cancellation with nothing set to delete it.
  auto session = std::make_unique<protocol::BoxSession>(std::move(link));
  // Not owned: the run's cancellation outlives the box's asking.
  session->Watch(std::shared_ptr<const platform::Cancellation>(std::shared_ptr<void>(), &cancel));
  return session;
}

}  // namespace

BoxStatus AskStatus(const QString& address, bool withAddresses, const platform::Cancellation& cancel) {
  return AskStatus(std::make_shared<links::NetLink>(address), withAddresses, cancel);
}

ApplyResult ApplySetting(const QString& address, const FleetSetting& setting, const platform::Cancellation& cancel) {
  return ApplySetting(std::make_shared<links::NetLink>(address), setting, cancel);
}

BoxStatus AskStatus(std::shared_ptr<protocol::Link> link, bool withAddresses, const platform::Cancellation& cancel) {
  BoxStatus status;
  const auto session = SessionWith(std::move(link), cancel);
  const protocol::Reply info = protocol::get_system_info(*session);
  if (!info.Ok()) {
    // Only a cancelled outcome marks the status cancelled; any other failure leaves just a reason
    // for the row.
    status.cancelled = info.outcome == protocol::Outcome::Cancelled;
    status.reason = info.message;
    return status;
  }
  // A reply that does not parse counts as not ok, with the parser's reason.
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

ApplyResult ApplySetting(std::shared_ptr<protocol::Link> link, const FleetSetting& setting,
                         const platform::Cancellation& cancel) {
  ApplyResult result;
  const auto session = SessionWith(std::move(link), cancel);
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
