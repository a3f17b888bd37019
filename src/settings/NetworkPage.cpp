/*
 * Gives the address sections' checks and saves as functions that return Notices instead of showing
 * dialogs, so the caller decides how to show them. CheckAddresses or CheckPingAddress runs first
 * on the window's thread; SendEth0, SendEth1 and PingAnswered then run off it, and
 * AddressInUseAnswer turns the ping result into the notice shown.
 */
#include "settings/NetworkPage.h"

#include <QCoreApplication>

#include "platform/DesktopShell.h"
#include "platform/IcmpEcho.h"
#include "protocol/Commands.h"
#include "util/Ipv4Text.h"

namespace settings {

namespace {

// The context the pages' texts are translated in.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(PageActions)
};

}  // namespace

QString AfterRestartText() {
  return Tr::tr("After the setting is completed, it will take effect after restarting the print server");
}

std::optional<Notice> CheckAddresses(const AddressSettings& addresses) {
  // Any mode but 0, including -1 when none is chosen, sends the addresses unchecked.
  if (addresses.dhcp != 0) return std::nullopt;
  // The first of the four texts that is not a legal address ends the check with one refusal for
  // all of them.
  for (const QString* text : {&addresses.ip, &addresses.mask, &addresses.gateway, &addresses.dns}) {
    if (!util::IsLegalIP(*text))
      return Notice::Refusal(Tr::tr("The entered IP/mask/gateway/DNS is incorrect, please re-enter"));
  }
  return std::nullopt;
}

SaveOutcome SendEth0(const protocol::BoxRequest& request, const AddressSettings& addresses) {
  const protocol::Reply reply = protocol::set_eth0_config(request.session, addresses);
  if (!reply.Ok()) return {{Notice::SettingFailure(reply, Tr::tr("Setup failed, please try again"))}};
  // Success is said through the request before the 1000 ms pause, so the returned outcome itself
  // carries no notice.
  request.Say(Tr::tr("The setting is successful, restart the print server to take effect"));
  request.cancel.Pause(1000);
  return {{}, true};
}

SaveOutcome SendEth1(const protocol::BoxRequest& request, const AddressSettings& addresses) {
  const protocol::Reply reply = protocol::set_eth1_config(request.session, addresses);
  if (!reply.Ok()) return {{Notice::SettingFailure(reply, Tr::tr("Setup failed, please try again"))}};
  return {{Notice::Success(AfterRestartText())}, true};
}

std::optional<Notice> CheckPingAddress(const QString& address) {
  if (!util::IsLegalIP(address)) return Notice::Refusal(Tr::tr("Please enter the correct IP address"));
  return std::nullopt;
}

bool PingAnswered(const QString& address) { return platform::PingHost(address); }

Notices AddressInUseAnswer(Interface iface, const QString& address, bool answered) {
  if (iface == Interface::Eth0) {
    if (answered) return {Notice::Refusal(Tr::tr("The [%1] address you checked is active").arg(address))};
    return {Notice::Answer(Tr::tr("The IP address is not connected or is not occupied"))};
  }
  // For ETH1 and WLAN an answer means the address is taken and a new one is asked for.
  if (answered) return {Notice::Refusal(Tr::tr("The IP address is occupied, please re-enter a new IP"))};
  return {Notice::Answer(Tr::tr("IP address is not occupied"))};
}

Notices OpenPingConsole(const QString& address) {
  if (!util::IsLegalIP(address)) return {};
  QString reason;
  if (!platform::Shell().StartPingConsole(address, &reason)) return {Notice::Refusal(reason)};
  return {};
}

}  // namespace settings
