#pragma once
// One interface's address settings on the pages, and the three interfaces
// whose settings the pages show.
#include <optional>

#include "protocol/Commands.h"

namespace settings {

using protocol::AddressSettings;

enum class Interface { Eth0, Eth1, Wlan };

// No address mode chosen and every address empty: what the page shows of a
// box it has not read yet.
inline AddressSettings BlankAddresses() { return AddressSettings{-1, {}, {}, {}, {}}; }

// A get_network_info reply: the interfaces it gave; eth1 only on boxes that
// have it.
struct NetworkSettings {
  std::optional<AddressSettings> eth0;
  std::optional<AddressSettings> eth1;
  std::optional<AddressSettings> wlan;
};

}  // namespace settings
