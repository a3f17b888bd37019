#pragma once
// What the settings pages need of a window, one interface per page: typed
// values in and out. The main window implements them over its widgets;
// tests implement them over plain values.
#include <QStringList>

#include "settings/AddressValues.h"
#include "settings/SystemValues.h"
#include "settings/WlanValues.h"

namespace settings {

class SystemPageView {
 public:
  virtual ~SystemPageView() = default;
  virtual SystemSettings SystemShown() const = 0;
  virtual QString VersionShown() const = 0;
  // Also shows or hides the ETH1 and WiFi sections the status says exist.
  virtual void ShowStatus(const SystemStatus& status) = 0;
};

// The ETH0 and ETH1 sections.
class NetworkPageView {
 public:
  virtual ~NetworkPageView() = default;
  virtual AddressSettings AddressesShown(Interface eth) const = 0;
  virtual void ShowAddresses(Interface eth, const AddressSettings& addresses) = 0;
};

class WifiPageView {
 public:
  virtual ~WifiPageView() = default;
  virtual WlanSettings WlanShown() const = 0;
  virtual void ShowWlanAddresses(const AddressSettings& addresses) = 0;
  // Lists the networks by name with the first chosen, and opens the list.
  virtual void ShowNetworks(const QStringList& names) = 0;
};

}  // namespace settings
