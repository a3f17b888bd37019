#include "settings/WifiPage.h"

#include <QCoreApplication>
#include <QStringDecoder>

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
    n.name = QStringLiteral("%1 (%2)").arg(DecodeSsid(n.ssid), n.mac);
    networks.push_back(std::move(n));
  }
  return networks;
}

ScanOutcome ScanWifi(PageContext& ctx) {
  if (!ctx.checkConnect()) return {};
  protocol::BoxSession& session = ctx.session();
  ScanOutcome outcome;
  outcome.ran = true;
  ctx.runWithProgress(Tr::tr("Searching for WIFI hotspots..."), [&session, &outcome] {
    protocol::Reply reply = protocol::get_wlan_ap_by_iwlist(session);
    if (reply.Ok() && reply.text.isEmpty()) reply.outcome = protocol::Outcome::BadReply;
    if (!reply.Ok()) {
      outcome.notices.push_back(
          Notice::Failure(reply, Tr::tr("Failed to scan nearby WIFI hotspots, please try again.")));
      return;
    }
    outcome.networks = ReadWlanNetworks(reply.Text());
    if (outcome.networks->empty())
      outcome.notices.push_back(Notice::Refusal(Tr::tr("No nearby WIFI hotspots found, please try again.")));
  });
  return outcome;
}

SaveOutcome SaveWifi(PageContext& ctx, const WlanNetworks& listed, const WlanSettings& settings) {
  if (listed.empty()) return {{ScanFirst()}};
  // Before any Refresh the list shows no choice; sending dhcp -1 would leave
  // the box's WLAN with an undefined address mode.
  if (settings.addresses.dhcp < 0)
    return {{Notice::Refusal(Tr::tr("Please select how to obtain an IP address for the WIFI connection"))}};
  if (auto refusal = CheckAddresses(settings.addresses)) return {{*refusal}};
  if (!ctx.checkConnect()) return {};
  if (settings.network < 0 || size_t(settings.network) >= listed.size()) return {{ScanFirst()}};
  const WlanNetwork& network = listed[size_t(settings.network)];
  // The box restarts its WLAN and may not answer: a request that went out
  // counts.
  const protocol::Reply reply =
      protocol::set_wlan_config(ctx.session(), true, network.ssid, settings.password, network.mac, settings.addresses);
  if (!reply.Sent()) return {{Notice::Failure(reply, Tr::tr("Setup failed, please try again"))}};
  return {{Notice::Success(AfterRestartText())}, true};
}

QString RestartWifiQuestion() {
  return Tr::tr("This function is only for checking, are you sure you want to restart WIFI?");
}

Notices RestartWifi(PageContext& ctx) {
  if (!ctx.checkConnect()) return {};
  protocol::BoxSession& session = ctx.session();
  protocol::Reply reply;
  ctx.runWithProgress(Tr::tr("Data communication..."),
                      [&session, &reply] { reply = protocol::set_wlan_restart(session); });
  if (!reply.Sent()) return {Notice::Failure(reply)};
  return {};
}

}  // namespace settings
