#pragma once
// The WiFi page's values: the networks a scan found and the settings its
// Save sends.
#include <QString>
#include <vector>

#include "settings/AddressValues.h"

namespace settings {

// One network a scan found, as the box reported it.
struct WlanNetwork {
  QString ssid;  // hex bytes, as the box sends and takes them
  QString mac;
  QString signal;
  QString name;  // for the list: "network name (mac)"
};
using WlanNetworks = std::vector<WlanNetwork>;

struct WlanSettings {
  int network = -1;  // which of the scanned networks; -1 none
  QString password;
  AddressSettings addresses;
};

}  // namespace settings
