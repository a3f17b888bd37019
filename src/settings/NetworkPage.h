#pragma once
// The address sections' actions (ETH0, ETH1, and the WiFi page's addresses):
// check, save, and the address checks the user asks for.
#include <optional>

#include "settings/AddressValues.h"
#include "settings/PageContext.h"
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
SaveOutcome SaveEth0(PageContext& ctx, const AddressSettings& addresses);
SaveOutcome SaveEth1(PageContext& ctx, const AddressSettings& addresses);

// Pings the address: whether something answers there.
Notices CheckAddressInUse(PageContext& ctx, Interface iface, const QString& address);
// A console that pings the address, for a valid one.
Notices OpenPingConsole(const QString& address);

}  // namespace settings
