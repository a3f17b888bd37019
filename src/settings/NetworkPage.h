#pragma once
// The address sections' actions (ETH0, ETH1, and the WiFi page's addresses):
// check, save, and the address checks the user asks for.
#include <optional>

#include "protocol/BoxRequest.h"
#include "settings/AddressValues.h"
#include "settings/PageNotice.h"

namespace settings {

// Fixed-address settings must be valid IPv4 texts; DHCP sends them as they
// stand. The refusal when they are not.
std::optional<Notice> CheckAddresses(const AddressSettings& addresses);

// Said after new addresses were saved.
QString AfterRestartText();

struct SaveOutcome {
  Notices notices;
  bool saved = false;  // the box has new addresses (the window may follow it)
};
// Off the window's thread, after CheckAddresses let them through.
SaveOutcome SendEth0(const protocol::BoxRequest& request, const AddressSettings& addresses);
SaveOutcome SendEth1(const protocol::BoxRequest& request, const AddressSettings& addresses);

// An address to ping must be a valid one: the refusal when it is not.
std::optional<Notice> CheckPingAddress(const QString& address);
// Off the window's thread: whether something answers at the address.
bool PingAnswered(const QString& address);
// What a check of an address in use came to.
Notices AddressInUseAnswer(Interface iface, const QString& address, bool answered);
// A console that pings the address, for a valid one.
Notices OpenPingConsole(const QString& address);

}  // namespace settings
