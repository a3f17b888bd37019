#include "settings/SystemPage.h"

#include <QCoreApplication>

#include "protocol/Commands.h"
#include "protocol/SettingLimits.h"

namespace settings {

namespace {

// The context the pages' texts are translated in.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(PageActions)
};

// The box takes a moment between settings; the pause is short, bounded,
// and ends at once on Cancel (false then).
bool PauseBetweenCommands(const protocol::BoxRequest& request) { return request.cancel.Pause(100); }

// A request ended by Cancel between two commands: the earlier ones went out.
protocol::Reply Cancelled() { return {protocol::Outcome::Cancelled, {}, protocol::CancelledText(false)}; }

}  // namespace

std::optional<Notice> CheckSystemSettings(const SystemSettings& settings) {
  if (settings.name.isEmpty()) return Notice::Refusal(Tr::tr("Device name cannot be empty"));
  return std::nullopt;
}

Notices SendSystemSettings(const protocol::BoxRequest& request, const SystemSettings& settings) {
  protocol::BoxSession& session = request.session;
  Notices notices;
  protocol::Reply reply = protocol::set_system_name(session, settings.name.toUtf8());
  if (!reply.Ok()) return {Notice::SettingFailure(reply, Tr::tr("Failed to set device name"))};
  const std::optional<int32_t> timeout =
      protocol::NumberWithin(settings.receiveTimeout, protocol::kReceiveTimeoutSeconds);
  if (!timeout)
    return {Notice::Refusal(
        Tr::tr("The timeout time of receiving data is input incorrectly, please enter a value between 0 and 255"))};
  if (!PauseBetweenCommands(request)) return {Notice::Failure(Cancelled())};
  reply = protocol::set_recvtimeout(session, *timeout);
  // A box that cannot be reached for one setting will not take the next.
  if (!reply.Ok())
    notices.push_back(Notice::SettingFailure(reply, Tr::tr("Failed to set the timeout time for receiving data")));
  if (reply.outcome == protocol::Outcome::NotConnected || reply.outcome == protocol::Outcome::Cancelled) return notices;
  if (!PauseBetweenCommands(request)) return {Notice::Failure(Cancelled())};
  reply = protocol::set_autoreboot(session, settings.autoRestart);
  if (!reply.Ok()) {
    notices.push_back(Notice::SettingFailure(reply, Tr::tr("Failed to set auto restart parameters")));
    return notices;
  }
  if (!PauseBetweenCommands(request)) return {Notice::Failure(Cancelled())};
  reply = protocol::set_mDNS_enable(session, settings.macDiscovery);
  if (!reply.Ok()) {
    notices.push_back(Notice::SettingFailure(reply, Tr::tr("Failed to set mac OS auto-discovery parameters")));
    return notices;
  }
  request.Say(Tr::tr("The setting is successful, restart the print server to take effect"));
  request.cancel.Pause(1000);
  return notices;
}

QString SendingText() { return Tr::tr("Data communication..."); }

QString RebootQuestion() { return Tr::tr("Are you sure you want to restart the print server?"); }

Notices SendReboot(const protocol::BoxRequest& request) {
  const protocol::Reply reply = protocol::system_reboot(request.session);
  if (!reply.Sent()) return {Notice::Failure(reply)};
  return {};
}

}  // namespace settings
