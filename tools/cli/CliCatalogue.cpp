/*
 * Builds the command table once. Each CommandSpec names a protocol command, lists its Params and
 * holds a lambda that turns checked Args into the typed call on a BoxSession. FindCommand looks a
 * name up by linear search over Catalogue. CheckArgs must pass before a spec's run is called:
 * Args::Int turns an unparsable value into 0, and every accessor uses at(), which throws for a
 * missing index. CheckArgs also runs the fleet's ParseSetting for any command name the fleet
 * knows, so the CLI and the fleet reject the same values.
 */
#include "CliCatalogue.h"

#include <charconv>

#include "fleet/FleetSetting.h"
#include "protocol/Commands.h"

namespace cli {
namespace {

using namespace protocol;
using S = BoxSession;

// The whole string must be a base-10 int32. "12a" fails the end-pointer check, "99999999999" fails
// with result_out_of_range, "+5" and " 5" are rejected by from_chars, and "-5" is accepted.
std::optional<int32_t> ParseInt(const std::string &s) {
  int32_t v = 0;
  const char *end = s.data() + s.size();
  const auto r = std::from_chars(s.data(), end, v);
  if (s.empty() || r.ec != std::errc() || r.ptr != end) return std::nullopt;
  return v;
}

// The five fields of AddressSettings, from argument first on.
AddressSettings NetInfo(const Args &a, std::size_t first) {
  // The fields follow kNetParams order (DHCP, IP, MASK, GATEWAY, DNS). set_wlan_config passes
  // first = 4 because its four wlan params come first.
  return AddressSettings{a.Int(first), a.Text(first + 1), a.Text(first + 2), a.Text(first + 3), a.Text(first + 4)};
}

const std::vector<Param> kNetParams = {{"DHCP", ArgKind::Int},
                                       {"IP", ArgKind::Text},
                                       {"MASK", ArgKind::Text},
                                       {"GATEWAY", ArgKind::Text},
                                       {"DNS", ArgKind::Text}};

// a is taken by value, so the caller's vector is copied and extended here.
std::vector<Param> Concat(std::vector<Param> a, const std::vector<Param> &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The optional trailing flags are printsReply then sentIsEnough. For example, system_reboot gives
// false, true: the command is done once sent, and its reply is not printed.
std::vector<CommandSpec> Build() {
  return {
      {"get_system_info", {}, [](S &s, const Args &) { return get_system_info(s); }},
      {"get_network_info", {}, [](S &s, const Args &) { return get_network_info(s); }},
      {"get_wlan_ap_by_iwlist", {}, [](S &s, const Args &) { return get_wlan_ap_by_iwlist(s); }},
      {"get_usb_path", {}, [](S &s, const Args &) { return get_usb_path(s); }},
      {"system_reboot", {}, [](S &s, const Args &) { return system_reboot(s); }, false, true},
      {"set_system_name",
       {{"NAME", ArgKind::Narrow}},
       [](S &s, const Args &a) { return set_system_name(s, a.Narrow(0)); }},
      {"set_printmode", {{"PRINTMODE", ArgKind::Int}}, [](S &s, const Args &a) { return set_printmode(s, a.Int(0)); }},
      {"set_autoreboot", {{"REBOOT", ArgKind::Int}}, [](S &s, const Args &a) { return set_autoreboot(s, a.Int(0)); }},
      {"set_recvtimeout",
       {{"RECVTIMEOUT", ArgKind::Int}},
       [](S &s, const Args &a) { return set_recvtimeout(s, a.Int(0)); }},
      {"set_heartbeat", {{"HEARTBEAT", ArgKind::Int}}, [](S &s, const Args &a) { return set_heartbeat(s, a.Int(0)); }},
      {"set_eth0_mac", {{"MAC", ArgKind::Narrow}}, [](S &s, const Args &a) { return set_eth0_mac(s, a.Narrow(0)); }},
      {"set_eth1_mac", {{"MAC", ArgKind::Narrow}}, [](S &s, const Args &a) { return set_eth1_mac(s, a.Narrow(0)); }},
      {"set_usb_port",
       {{"P0", ArgKind::Int}, {"P1", ArgKind::Int}, {"P2", ArgKind::Int}, {"P3", ArgKind::Int}},
       [](S &s, const Args &a) {
         return set_usb_port(s, {a.Int(0), a.Int(1), a.Int(2), a.Int(3)});
       }},
      {"set_usb_path",
       {{"PATH0", ArgKind::Text}, {"PATH1", ArgKind::Text}, {"PATH2", ArgKind::Text}, {"PATH3", ArgKind::Text}},
       [](S &s, const Args &a) {
         return set_usb_path(s, {a.Text(0), a.Text(1), a.Text(2), a.Text(3)});
       }},
      {"set_eth0_config", kNetParams, [](S &s, const Args &a) { return set_eth0_config(s, NetInfo(a, 0)); }},
      {"set_eth1_config", kNetParams, [](S &s, const Args &a) { return set_eth1_config(s, NetInfo(a, 0)); }},
      {"set_wlan_config",
       Concat({{"UTF8", ArgKind::Bool}, {"SSID", ArgKind::Text}, {"PASSWORD", ArgKind::Text}, {"BSSID", ArgKind::Text}},
              kNetParams),
       [](S &s, const Args &a) {
         return set_wlan_config(s, a.Bool(0), a.Text(1), a.Text(2), a.Text(3), NetInfo(a, 4));
       },
       true, true},
      {"set_wlan_restart", {}, [](S &s, const Args &) { return set_wlan_restart(s); }, true, true},
      {"set_mDNS_enable", {{"ENABLE", ArgKind::Int}}, [](S &s, const Args &a) { return set_mDNS_enable(s, a.Int(0)); }},
  };
}

}  // namespace

// The 0 fallback is reached only for values that skipped CheckArgs.
int32_t Args::Int(std::size_t i) const { return ParseInt(values_.at(i)).value_or(0); }

const std::vector<CommandSpec> &Catalogue() {
  // A function-local static is built on the first call; C++ makes that first initialisation run
  // once even across threads.
  static const std::vector<CommandSpec> catalogue = Build();
  return catalogue;
}

const CommandSpec *FindCommand(std::string_view name) {
  for (const auto &c : Catalogue()) {
    if (name == c.name) return &c;
  }
  return nullptr;
}

// Checks run in order (count, then kind per argument, then fleet limits), and the first failure is
// returned. Narrow and Text values pass any text at this stage.
std::optional<std::string> CheckArgs(const CommandSpec &spec, const std::vector<std::string> &values) {
  if (values.size() != spec.params.size()) {
    return std::string(spec.name) + " takes " + std::to_string(spec.params.size()) + " argument(s), not " +
           std::to_string(values.size()) + ": " + Usage(spec);
  }
  for (std::size_t i = 0; i < values.size(); ++i) {
    const Param &p = spec.params[i];
    if (p.kind == ArgKind::Int && !ParseInt(values[i])) {
      return std::string(p.name) + " must be a whole number, not \"" + values[i] + "\"";
    }
    if (p.kind == ArgKind::Bool && values[i] != "0" && values[i] != "1") {
      return std::string(p.name) + " must be 0 or 1, not \"" + values[i] + "\"";
    }
  }
  // A setting the window and the fleet limit is held to the same limits.
  for (const fleet::SettingKind kind : fleet::AllSettingKinds()) {
    if (fleet::CommandName(kind) != QLatin1String(spec.name)) continue;
    QStringList args;
    for (const std::string &v : values) args << QString::fromStdString(v);
    const auto setting = fleet::ParseSetting(fleet::CommandName(kind), args);
    // ParseSetting yields either a QString reason or a setting, and the reason text becomes the
    // CLI error.
    if (const QString *why = std::get_if<QString>(&setting)) return why->toStdString();
  }
  return std::nullopt;
}

// For example, "set_printmode PRINTMODE"; a command with no params gives its name alone.
std::string Usage(const CommandSpec &spec) {
  std::string s = spec.name;
  for (const auto &p : spec.params) s += std::string(" ") + p.name;
  return s;
}

}  // namespace cli
