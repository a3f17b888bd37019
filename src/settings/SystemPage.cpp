#include "settings/SystemPage.h"

#include <QCoreApplication>
#include <chrono>
#include <thread>

#include "protocol/Commands.h"
#include "util/EventWait.h"

namespace settings {

namespace {

// The context the pages' texts are translated in.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(PageActions)
};

// The box takes a moment between settings; the pause is short and bounded.
void PauseBetweenCommands() { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }

}  // namespace

Notices SaveSystemSettings(PageContext& ctx, const SystemSettings& settings) {
  if (!ctx.checkConnect()) return {};
  if (settings.name.isEmpty()) return {Notice::Refusal(Tr::tr("Device name cannot be empty"))};
  protocol::BoxSession& session = ctx.session();
  Notices notices;
  ctx.runWithProgress(Tr::tr("Data communication..."), [&ctx, &session, &settings, &notices] {
    protocol::Reply reply = protocol::set_system_name(session, settings.name.toUtf8());
    if (!reply.Ok()) {
      notices.push_back(Notice::Failure(reply, Tr::tr("Failed to set device name")));
      return;
    }
    bool ok = false;
    const int timeout = settings.receiveTimeout.toInt(&ok, 10);
    if (!ok || timeout < 0 || timeout > 255) {
      notices.push_back(Notice::Refusal(
          Tr::tr("The timeout time of receiving data is input incorrectly, please enter a value between 0 and 255")));
      return;
    }
    PauseBetweenCommands();
    reply = protocol::set_recvtimeout(session, timeout);
    // A box that cannot be reached for one setting will not take the next.
    if (!reply.Ok())
      notices.push_back(Notice::Failure(reply, Tr::tr("Failed to set the timeout time for receiving data")));
    if (reply.outcome == protocol::Outcome::NotConnected) return;
    PauseBetweenCommands();
    reply = protocol::set_autoreboot(session, settings.autoRestart);
    if (!reply.Ok()) {
      notices.push_back(Notice::Failure(reply, Tr::tr("Failed to set auto restart parameters")));
      return;
    }
    PauseBetweenCommands();
    reply = protocol::set_mDNS_enable(session, settings.macDiscovery);
    if (!reply.Ok()) {
      notices.push_back(Notice::Failure(reply, Tr::tr("Failed to set mac OS auto-discovery parameters")));
      return;
    }
    ctx.progressText(Tr::tr("The setting is successful, restart the print server to take effect"));
    util::Delay(1000);
  });
  return notices;
}

QString RebootQuestion() { return Tr::tr("Are you sure you want to restart the print server?"); }

Notices RebootBox(PageContext& ctx) {
  if (!ctx.checkConnect()) return {};
  const protocol::Reply reply = protocol::system_reboot(ctx.session());
  if (!reply.Sent()) return {Notice::Failure(reply)};
  return {};
}

}  // namespace settings
