/*
 * Implements the WiFi page's steps. A scan asks the box for nearby access points and decodes each
 * hex SSID into a list name. The check picks the chosen network from that list after validating
 * the address settings. The save and the restart send one command each and count a request that
 * went out as done. The check runs on the window's thread; the Send... functions take a BoxRequest
 * and return notices for the window to show rather than showing them.
 */
#include "settings/WifiPage.h"

#include <QCoreApplication>
#include <QStringDecoder>

#include "protocol/Commands.h"
#include "util/JsonRead.h"
#include "util/TextConvert.h"

namespace settings {

namespace {

// The context the pages' texts are translated in.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(PageActions)
};

Notice ScanFirst() {
  return Notice::Refusal(
      Tr::tr("Please click \"Scan nearby WIFI\" and select the name of the WIFI you need to connect to"));
}

}  // namespace

QString LegacyToolDownloadUrl() { return QStringLiteral(RUZE_LEGACY_TOOL_URL); }

// A plain substring test: any version text containing this string, wherever it occurs, needs the
// earlier tool.
bool NeedsEarlierTool(const QString& version) { return version.contains(QStringLiteral("20220331.1")); }

QString EarlierToolText() {
  return Tr::tr("The product software version is relatively low, please use the veru2 configuration tool to set.");
}

QString EarlierToolQuestion() {
  return Tr::tr(
      "The product software version is relatively low, please use the veru2 configuration tool to "
      "set, \r Do you need to download it now?");
}

QString DecodeSsid(const QString& hex) {
  QByteArray bytes;
  util::HexToTBytes(hex, bytes);
  // Stateless, so one call decodes the whole buffer and hasError reports any invalid sequence in
  // it; each byte then becomes one Latin-1 character instead.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString name = utf8(bytes);
  if (utf8.hasError()) name = QString::fromLatin1(bytes);
  return name.isEmpty() ? QStringLiteral("unknown") : name;
}

WlanNetworks ReadWlanNetworks(const QString& reply) {
  const util::json::JNode doc = util::json::JNode::Parse(reply);
  const util::json::JNode ap = doc.AsObject().Field("ap").AsList();
  WlanNetworks networks;
  for (int i = 0; i < ap.Count(); ++i) {
    const util::json::JNode entry = ap.Child(i).AsObject();
    WlanNetwork n{entry.Text("ssid"), entry.Text("mac"), entry.Text("signal"), {}};
    // For example, ssid 4869 with mac m gives the list name "Hi (m)".
    n.name = QStringLiteral("%1 (%2)").arg(DecodeSsid(n.ssid), n.mac);
    networks.push_back(std::move(n));
  }
  return networks;
}

QString ScanningText() { return Tr::tr("Searching for WIFI hotspots..."); }

ScanOutcome SendScan(const protocol::BoxRequest& request) {
  ScanOutcome outcome;
  protocol::Reply reply = protocol::get_wlan_ap_by_iwlist(request.session);
  // An Ok reply with no text is treated as BadReply, so the user gets the scan-failed warning
  // rather than an empty list.
  if (reply.Ok() && reply.text.isEmpty()) reply.outcome = protocol::Outcome::BadReply;
  if (!reply.Ok()) {
    outcome.notices.push_back(Notice::Failure(reply, Tr::tr("Failed to scan nearby WIFI hotspots, please try again.")));
    return outcome;
  }
  outcome.networks = ReadWlanNetworks(reply.Text());
  // networks is set even when empty, which tells the caller the scan itself worked.
  if (outcome.networks->empty())
    outcome.notices.push_back(Notice::Refusal(Tr::tr("No nearby WIFI hotspots found, please try again.")));
  return outcome;
}

WifiChoice CheckWifiSettings(const WlanNetworks& listed, const WlanSettings& settings) {
  if (listed.empty()) return {std::nullopt, {ScanFirst()}};
  // Before any Refresh the list shows no choice; sending dhcp -1 would leave
  // the box's WLAN with an undefined address mode.
  if (settings.addresses.dhcp < 0)
    return {std::nullopt,
            {Notice::Refusal(Tr::tr("Please select how to obtain an IP address for the WIFI connection"))}};
  if (auto refusal = CheckAddresses(settings.addresses)) return {std::nullopt, {*refusal}};
  // The chosen index is checked against the list last, after the address checks, so a stale or
  // absent choice asks for a new scan.
  if (settings.network < 0 || size_t(settings.network) >= listed.size()) return {std::nullopt, {ScanFirst()}};
  return {listed[size_t(settings.network)], {}};
}

SaveOutcome SendWifi(const protocol::BoxRequest& request, const WlanNetwork& network, const WlanSettings& settings) {
  // The box restarts its WLAN and may not answer: a request that went out
  // counts.
  const protocol::Reply reply = protocol::set_wlan_config(request.session, true, network.ssid, settings.password,
                                                          network.mac, settings.addresses);
  if (!reply.Sent()) return {{Notice::Failure(reply, Tr::tr("Setup failed, please try again"))}};
  return {{Notice::Success(AfterRestartText())}, true};
}

QString RestartWifiQuestion() {
  return Tr::tr("This function is only for checking, are you sure you want to restart WIFI?");
}

Notices SendRestartWifi(const protocol::BoxRequest& request) {
  const protocol::Reply reply = protocol::set_wlan_restart(request.session);
  if (!reply.Sent()) return {Notice::Failure(reply)};
  return {};
}

}  // namespace settings
