#pragma once
// The System info page's values: the settings its Save sends, and what a
// get_system_info reply says about the box.
#include <QString>
#include <array>
#include <optional>

namespace settings {

// What the System info section lets the user change.
struct SystemSettings {
  QString name;
  QString receiveTimeout;  // seconds, as typed: Save checks it is 0..255
  int autoRestart = 0;     // 0 never, 1..7 after that many days; -1 none chosen
  int macDiscovery = 0;    // 0 off, 1 on; -1 none chosen
};

// What the box says about itself, as the System info, Network status and
// USB printer sections show it. A field left empty was not read: its control
// keeps what it showed.
struct SystemStatus {
  std::optional<QString> name;
  std::optional<QString> version;  // software and serial number
  std::optional<QString> runTime;
  std::optional<QString> receiveTimeout;
  std::optional<int> autoRestart;   // a number outside the list shows no choice
  std::optional<int> macDiscovery;  // likewise
  std::optional<QString> eth0;      // "ip | mac"
  std::optional<bool> hasEth1;
  std::optional<QString> eth1;
  std::optional<QString> wlan;
  std::optional<bool> hasWlan;
  std::optional<QString> mobile;              // the 4G interface
  std::array<std::optional<QString>, 4> usb;  // "[port] device id" of USB0..USB3

  // Every value of a box emptied (the sections stay as they are), so that
  // nothing of one box stays on the page under another's address.
  static SystemStatus Blank() {
    SystemStatus s;
    s.name = s.version = s.runTime = s.receiveTimeout = s.eth0 = s.eth1 = s.wlan = s.mobile = QString();
    s.autoRestart = s.macDiscovery = -1;
    for (auto& u : s.usb) u = QString();
    return s;
  }
};

}  // namespace settings
