/*
 * Answers the box's commands from a BoxState. Handle parses the request text, takes its "cmd"
 * string and hands the parsed object to Run. Run either builds a read-only document from the state
 * or applies a set_ command and returns a status document. A missing or unreadable member throws
 * BadMember, which Handle turns into a {"ret":-1,"error":...} reply. Commands with several members
 * read them all before assigning anything, so a failed request leaves the state unchanged. Replies
 * use ordered_json, so members appear in the order the code sets them.
 */
#include "Commands.h"

#include <cstdio>
#include <initializer_list>
#include <stdexcept>

#include "JsonValues.h"

namespace boxsim {

using ojson = nlohmann::ordered_json;
using nlohmann::json;

namespace {

// Compact output with no indentation, and non-ASCII bytes written as they are rather than escaped.
std::string Dump(const ojson& doc) {
  // Replace rather than throw if a state text holds invalid UTF-8.
  return doc.dump(-1, ' ', false, ojson::error_handler_t::replace);
}

ojson IpMac(const NetIf& n) { return ojson{{"ip", n.ip}, {"mac", n.mac}}; }

ojson Addressing(const NetIf& n) {
  return ojson{{"dhcp", n.dhcp}, {"ip", n.ip}, {"mask", n.mask}, {"gateway", n.gateway}, {"dns", n.dns}};
}

// A request member that the command needs is missing or unreadable.
struct BadMember : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Throws BadMember naming the key when the request has no such member; Run receives only objects,
// because Handle rejects anything else.
const json& Member(const json& req, const char* key) {
  const auto it = req.find(key);
  if (it == req.end()) throw BadMember(std::string("missing member \"") + key + "\"");
  return *it;
}

// Takes a JSON integer or numeric text (see ReadInt), so both 2 and "2" give 2.
int IntMember(const json& req, const char* key) {
  int v = 0;
  if (!ReadInt(Member(req, key), v)) throw BadMember(std::string("member \"") + key + "\" is not an integer");
  return v;
}

std::string TextMember(const json& req, const char* key) {
  std::string v;
  if (!ReadText(Member(req, key), v)) throw BadMember(std::string("member \"") + key + "\" is not text");
  return v;
}

// Reads all members first, so that a bad request changes nothing.
NetIf ReadAddressing(const json& req, NetIf n) {
  // n is a copy, and the caller assigns the result only after every read succeeded; members not
  // read here, such as mac, keep their old values.
  n.dhcp = IntMember(req, "dhcp");
  n.ip = TextMember(req, "ip");
  n.mask = TextMember(req, "mask");
  n.gateway = TextMember(req, "gateway");
  n.dns = TextMember(req, "dns");
  return n;
}

}  // namespace

// Success gives {"ret":0}; an error text adds an "error" member, e.g. {"ret":-1,"error":"unknown
// command"}.
std::string StatusDocument(int ret, const std::string& error) {
  ojson doc{{"ret", ret}};
  if (!error.empty()) doc["error"] = error;
  return Dump(doc);
}

std::string SystemInfoDocument(const BoxState& s) {
  ojson doc;
  doc["name"] = s.name;
  doc["software"] = s.software;
  doc["mqtt"] = ojson{{"dvsno", s.serial}, {"port", "61613"}};
  // Computed at each call, so successive replies show the uptime growing.
  doc["runtime"] = s.Runtime();
  doc["recvtimeout"] = s.recvtimeout;
  doc["reboot"] = s.reboot;
  doc["mDNS"] = s.mDNS;
  doc["printmode"] = s.printmode;
  doc["heartbeat"] = s.heartbeat;
  doc["eth0"] = IpMac(s.eth0);
  if (s.eth1) doc["eth1"] = IpMac(*s.eth1);
  // A box without WLAN hardware reports an empty address.
  doc["wlan"] = s.wlan ? IpMac(*s.wlan) : ojson{{"ip", ""}, {"mac", ""}};
  doc["4g"] = IpMac(s.g4);
  for (int i = 0; i < 4; ++i) doc["usb" + std::to_string(i)] = ojson{{"info", s.usb[i].info}, {"port", s.usb[i].port}};
  return Dump(doc);
}

std::string NetworkInfoDocument(const BoxState& s) {
  ojson doc;
  doc["eth0"] = Addressing(s.eth0);
  if (s.eth1) doc["eth1"] = Addressing(*s.eth1);
  if (s.wlan) {
    doc["wlan"] = Addressing(*s.wlan);
    doc["wlan"]["ssid"] = s.wlan->ssid;
  } else {
    // Without WLAN hardware the member still appears, with dhcp 0, empty addresses and no ssid.
    doc["wlan"] = Addressing(NetIf{});
  }
  return Dump(doc);
}

std::string WlanScanDocument(const BoxState& s) {
  ojson aps = ojson::array();
  // Listed networks are reported only when the box has WLAN; otherwise the ap array is empty.
  if (s.wlan) {
    for (const auto& n : s.networks) aps.push_back(ojson{{"ssid", n.ssidHex}, {"mac", n.mac}, {"signal", n.signal}});
  }
  return Dump(ojson{{"ap", aps}});
}

std::string UsbPathDocument(const BoxState& s) {
  ojson doc;
  for (int i = 0; i < 4; ++i) doc["usb" + std::to_string(i)] = s.usb[i].path;
  return Dump(doc);
}

std::string CommandNameOf(std::string_view request) {
  // Parsing without exceptions yields a discarded value on bad text, and that is not an object. So
  // an unreadable request, or one whose cmd is not a string, gives an empty name.
  const json req = json::parse(request.begin(), request.end(), nullptr, false);
  const auto cmd = req.is_object() ? req.find("cmd") : req.end();
  return cmd != req.end() && cmd->is_string() ? cmd->get<std::string>() : std::string();
}

Reply CommandHandler::Handle(std::string_view request) {
  json req;
  try {
    // A request that parses but is not an object with a string cmd gets this same reply, with an
    // empty cmd.
    req = json::parse(request.begin(), request.end());
  } catch (const json::exception&) {
    return {"", StatusDocument(-1, "malformed request")};
  }
  const auto cmdIt = req.is_object() ? req.find("cmd") : req.end();
  if (cmdIt == req.end() || !cmdIt->is_string()) return {"", StatusDocument(-1, "malformed request")};
  Reply reply;
  reply.cmd = cmdIt->get<std::string>();
  try {
    // Only BadMember becomes an error reply here, and that reply can still be replaced by a fixed
    // one below; the malformed-request replies above never are.
    reply.text = Run(reply.cmd, req);
  } catch (const BadMember& e) {
    reply.text = StatusDocument(-1, e.what());
  }
  // A fixed reply replaces the generated one, but the command still acts.
  if (const auto fixed = state_.replies.find(reply.cmd); fixed != state_.replies.end()) reply.text = fixed->second;
  return reply;
}

// Read commands and reboot return early. Each set_ branch that completes falls through to
// {"ret":0}, while a missing interface or an unknown name returns -1 without touching the state.
std::string CommandHandler::Run(const std::string& cmd, const json& req) {
  BoxState& s = state_;
  if (cmd == "get_system_info") return SystemInfoDocument(s);
  if (cmd == "get_network_info") return NetworkInfoDocument(s);
  if (cmd == "get_wlan_ap_by_iwlist") return WlanScanDocument(s);
  if (cmd == "get_usb_path") return UsbPathDocument(s);
  if (cmd == "reboot") {
    // Only RestartUptime is called; no setting in the state changes.
    s.RestartUptime();
    return StatusDocument(0);
  }
  if (cmd == "set_system_name") {
    s.name = TextMember(req, "name");
  } else if (cmd == "set_recvtimeout") {
    s.recvtimeout = IntMember(req, "recvtimeout");
  } else if (cmd == "set_reboot") {
    s.reboot = IntMember(req, "reboot");
  } else if (cmd == "set_mDNS_enable") {
    s.mDNS = IntMember(req, "mDNS");
  } else if (cmd == "set_printmode") {
    s.printmode = IntMember(req, "printmode");
  } else if (cmd == "set_heartbeat") {
    s.heartbeat = IntMember(req, "heartbeat");
  } else if (cmd == "set_eth0_mac") {
    s.eth0.mac = TextMember(req, "mac");
  } else if (cmd == "set_eth1_mac") {
    if (!s.eth1) return StatusDocument(-1, "no eth1 on this box");
    s.eth1->mac = TextMember(req, "mac");
  } else if (cmd == "set_usb_port") {
    // All four ports are read and range-checked before any is stored. With port2 = 0, the reply
    // names "port2" and no port changes.
    std::array<int, 4> ports{};
    for (int i = 0; i < 4; ++i) {
      const std::string key = "port" + std::to_string(i);
      ports[i] = IntMember(req, key.c_str());
      if (ports[i] < 1 || ports[i] > 65535) throw BadMember("member \"" + key + "\" is not a TCP port");
    }
    for (int i = 0; i < 4; ++i) s.usb[i].port = std::to_string(ports[i]);
    // Called on every successful set_usb_port, even when the new values equal the old ones.
    if (onPortsChanged) onPortsChanged();
  } else if (cmd == "set_usb_path") {
    std::array<std::string, 4> paths;
    // Collected first, so a missing usb3 leaves usb0..usb2 as they were.
    for (int i = 0; i < 4; ++i) paths[i] = TextMember(req, ("usb" + std::to_string(i)).c_str());
    for (int i = 0; i < 4; ++i) s.usb[i].path = paths[i];
  } else if (cmd == "set_eth0_config") {
    s.eth0 = ReadAddressing(req, s.eth0);
  } else if (cmd == "set_eth1_config") {
    if (!s.eth1) return StatusDocument(-1, "no eth1 on this box");
    *s.eth1 = ReadAddressing(req, *s.eth1);
  } else if (cmd == "set_wlan_config") {
    if (!s.wlan) return StatusDocument(-1, "no wlan on this box");
    // Works on a copy, which is written back only after dhcp, the addresses, utf8, ssid, bssid and
    // password have all been read. That order also decides which missing member the error names.
    WlanIf w = *s.wlan;
    static_cast<NetIf&>(w) = ReadAddressing(req, w);
    w.utf8 = IntMember(req, "utf8");
    w.ssid = TextMember(req, "ssid");
    w.bssid = TextMember(req, "bssid");
    w.password = TextMember(req, "password");
    *s.wlan = w;
  } else if (cmd == "set_wlan_restart") {
    // Only checks that WLAN exists; nothing in the state changes.
    if (!s.wlan) return StatusDocument(-1, "no wlan on this box");
  } else {
    // A fixed reply for this name still replaces this text in Handle.
    return StatusDocument(-1, "unknown command");
  }
  return StatusDocument(0);
}

}  // namespace boxsim
