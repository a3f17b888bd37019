#pragma once
// The WiFi page's actions: scan for networks, join one, restart the WLAN.
#include <QString>
#include <optional>

#include "settings/NetworkPage.h"
#include "settings/WlanValues.h"

namespace settings {

// Where the earlier configuration tool is downloaded from (empty: nowhere).
QString LegacyToolDownloadUrl();
// Boxes with this software are set with the earlier tool, not by a scan.
bool NeedsEarlierTool(const QString& version);
// Names the earlier tool, where there is nowhere to download it from.
QString EarlierToolText();
// Names it and asks whether to download it now.
QString EarlierToolQuestion();

// The network name from its hex bytes: UTF-8 when valid, else one character
// per byte; "unknown" when empty.
QString DecodeSsid(const QString& hex);
// The networks of a get_wlan_ap_by_iwlist reply.
WlanNetworks ReadWlanNetworks(const QString& reply);

struct ScanOutcome {
  Notices notices;
  std::optional<WlanNetworks> networks;  // what it found (maybe nothing); unset when it failed
};
// What the progress window says during a scan.
QString ScanningText();
// Off the window's thread.
ScanOutcome SendScan(const protocol::BoxRequest& request);

// Before anything is sent: the network to join among those listed, or the
// refusal.
struct WifiChoice {
  std::optional<WlanNetwork> network;
  Notices refusal;
};
WifiChoice CheckWifiSettings(const WlanNetworks& listed, const WlanSettings& settings);
// Off the window's thread: joins the network chosen.
SaveOutcome SendWifi(const protocol::BoxRequest& request, const WlanNetwork& network, const WlanSettings& settings);
// What the window asks before a WLAN restart.
QString RestartWifiQuestion();
// After the user confirmed; off the window's thread.
Notices SendRestartWifi(const protocol::BoxRequest& request);

}  // namespace settings
