#pragma once
// The actions of the main window's settings page: save the general
// settings, reboot, save and check the network sections, scan for and join
// WLAN networks. They work on a PageView and the few services of the main
// window named in PageContext, so they run the same in the tool and in tests.
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

#include "protocol/Commands.h"
#include "settings/PageView.h"

namespace settings {

struct PageContext {
  PageView &view;
  std::function<bool()>
      checkConnect; // the main window's connection check (warns itself)
  // The session with the box of the moment (valid after checkConnect).
  std::function<protocol::BoxSession &()> session;
  // Runs work under the modal progress window with the given text.
  std::function<void(const QString &, std::function<void()>)> dowork;
  // Sets the progress window's text and repaints it at once.
  std::function<void(const QString &)> progressText;
  // Called after new ETH0, ETH1 or WLAN settings were saved on the box.
  std::function<void()> addressSaved;
  // Runs a probe (a ping) off the window's thread; inline when not given.
  std::function<void(const std::function<void()> &)> background;
};

// The three configuration sections that share the address controls.
enum class Section { Eth0, Eth1, Wlan };
QString SectionPrefix(Section s);

// Results of the WLAN scan: 0 hex SSIDs, 1 MACs, 2 signal levels, 3 names.
using ApLists = std::array<QStringList, 4>;

// Where the earlier configuration tool is downloaded from.
QString LegacyToolDownloadUrl();

// Fixed-address settings must be valid IPv4 texts; DHCP sends them as they
// stand. Returns false after telling the user.
bool ValidateAddresses(const PageView &view, Section s);
protocol::AddressSettings NetInfoFrom(const PageView &view, Section s);

// The network name from its hex bytes: UTF-8 when valid, else one character
// per byte; "unknown" when empty.
QString DecodeSsid(const QString &hex);
// Fills the lists from a get_wlan_ap_by_iwlist reply; false (after telling
// the user) when the box found nothing.
bool FillApLists(const QString &reply, ApLists &lists);

void SaveGeneralSettings(PageContext &ctx); // "Save" of System info
void RebootDevice(PageContext &ctx);        // "Reboot device"
void SaveEth0(PageContext &ctx);
void SaveEth1(PageContext &ctx);
void CheckIpStatus(PageContext &ctx, Section s);
void OpenPingConsole(PageContext &ctx, Section s);
// Runs the scan; true when the scan work ran (whatever its outcome): the
// caller then shows lists[3] in the network list.
bool ScanWifi(PageContext &ctx, ApLists &lists);
void SaveWifi(PageContext &ctx, const ApLists &lists, int selected,
              int apCount);
void RestartWifi(PageContext &ctx);

} // namespace settings
