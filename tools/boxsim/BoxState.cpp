/*
 * Holds what the simulated box reports, and fills it from fixed defaults or from a JSON document.
 * Load overlays only the members the document names, so loading onto Default changes just those
 * members. Unknown members and wrong types throw runtime_error naming the member, such as
 * "eth0.ip: expected a string". Members already applied stay changed when a later one fails.
 * LoadFile adds the file's path to the message. Runtime reports uptime as runtimeAtStart plus the
 * whole seconds since started.
 */
#include "BoxState.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "JsonValues.h"

namespace boxsim {

using nlohmann::json;

// Two uppercase hex digits per byte, high nibble first: "Of" becomes "4F66", and an empty input
// gives an empty string.
std::string HexOfBytes(std::string_view bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 0x0F]);
  }
  return out;
}

BoxState BoxState::Default() {
  BoxState s;
  s.name = "PrintServer-3F2A";
  s.software = "20230815.2";
  s.serial = "RZ3A230815004217";
  s.recvtimeout = 30;
  s.reboot = 0;
  s.mDNS = 1;
  s.printmode = 0;
  s.heartbeat = 1;
  // Addresses here are only data the box reports, but the tool pings them
  // ("Check IP status", "CMD") and fills them into queues: loopback ones, so
  // that trying the tool against boxsim never sends anything off this
  // machine. eth0 is boxsim's own default address.
  s.eth0 = {"127.0.0.2", "00:1A:2B:3C:4D:5E", 0, "255.0.0.0", "127.0.0.1", "127.0.0.1"};
  // eth1 is optional, so it is built as a NetIf before being assigned.
  s.eth1 = NetIf{"127.0.1.100", "00:1A:2B:3C:4D:5F", 1, "255.0.0.0", "127.0.0.1", "127.0.0.1"};
  WlanIf w;
  // Fills the NetIf part of the WlanIf in one assignment; the wireless members are set separately
  // below.
  static_cast<NetIf&>(w) = {"127.0.2.57", "00:1A:2B:3C:4D:60", 1, "255.0.0.0", "127.0.0.1", "127.0.0.1"};
  w.ssid = HexOfBytes("Office");
  w.bssid = "A4:2B:B0:11:22:33";
  w.password = "";
  s.wlan = w;
  s.g4 = {"", "", 0, "", "", ""};
  s.usb[0] = {"MFG:Generic;MDL:PostScript Printer;CMD:POSTSCRIPT;CLS:PRINTER;DES:Generic PostScript Printer;", "9100",
              "/dev/usb/lp0"};
  s.usb[1] = {"MFG:Generic;MDL:PCL 6/PCL XL Printer;CMD:PCLXL,PCL,PJL;CLS:PRINTER;DES:Generic PCL 6 Printer;", "9101",
              "/dev/usb/lp1"};
  // Empty device-id text: these two ports exist but are left out of announcements.
  s.usb[2] = {"", "9102", "/dev/usb/lp2"};
  s.usb[3] = {"", "9103", "/dev/usb/lp3"};
  s.networks = {
      {HexOfBytes("Office"), "A4:2B:B0:11:22:33", "-42"},
      {HexOfBytes("Caf\xC3\xA9 G\xC3\xA4ste"), "F0:9F:C2:44:55:66", "-67"},
      {HexOfBytes("Lager-2.4G"), "3C:84:6A:77:88:99", "-81"},
  };
  // Three days, four hours, five minutes and six seconds, that is 273906 seconds.
  s.runtimeAtStart = 3 * 86400 + 4 * 3600 + 5 * 60 + 6;
  return s;
}

int64_t BoxState::Runtime(Clock::time_point now) const {
  // duration_cast truncates, so 90.7 seconds since started add 90.
  return runtimeAtStart + std::chrono::duration_cast<std::chrono::seconds>(now - started).count();
}

void BoxState::RestartUptime(Clock::time_point now) {
  // Right after this, Runtime(now) is 0 and counts up from there.
  runtimeAtStart = 0;
  started = now;
}

namespace {

// Because this never returns, Text and Int can return out without a check after it.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
  throw std::runtime_error(where + ": " + what);
}

std::string Text(const json& v, const std::string& where) {
  std::string out;
  if (!ReadText(v, out)) Fail(where, "expected a string");
  return out;
}

int Int(const json& v, const std::string& where) {
  int out = 0;
  if (!ReadInt(v, out)) Fail(where, "expected an integer");
  return out;
}

const json& Object(const json& v, const std::string& where) {
  if (!v.is_object()) Fail(where, "expected an object");
  return v;
}

void LoadNetIf(const json& v, NetIf& n, const std::string& where, bool wlan) {
  // Callers pass true only for the wlan member, which really is a WlanIf. Any other NetIf must get
  // false, because the cast would be invalid.
  WlanIf* w = wlan ? static_cast<WlanIf*>(&n) : nullptr;
  for (const auto& [key, val] : Object(v, where).items()) {
    const std::string at = where + "." + key;
    if (key == "ip")
      n.ip = Text(val, at);
    else if (key == "mac")
      n.mac = Text(val, at);
    else if (key == "dhcp")
      n.dhcp = Int(val, at);
    else if (key == "mask")
      n.mask = Text(val, at);
    else if (key == "gateway")
      n.gateway = Text(val, at);
    else if (key == "dns")
      n.dns = Text(val, at);
    else if (w && key == "ssid")
      w->ssid = Text(val, at);
    else if (w && key == "bssid")
      w->bssid = Text(val, at);
    else if (w && key == "password")
      w->password = Text(val, at);
    else if (w && key == "utf8")
      w->utf8 = Int(val, at);
    else
      Fail(at, "unknown member");
  }
}

void LoadUsb(const json& v, UsbPort& u, const std::string& where) {
  for (const auto& [key, val] : Object(v, where).items()) {
    const std::string at = where + "." + key;
    if (key == "info")
      u.info = Text(val, at);
    else if (key == "port")
      u.port = Text(val, at);
    else if (key == "path")
      u.path = Text(val, at);
    else
      Fail(at, "unknown member");
  }
}

WlanNetwork LoadNetwork(const json& v, const std::string& where) {
  WlanNetwork n;
  bool named = false;
  for (const auto& [key, val] : Object(v, where).items()) {
    const std::string at = where + "." + key;
    // If both "name" and "ssid" are given, nlohmann::json visits keys alphabetically, so "ssid" is
    // applied last and wins.
    if (key == "name")
      n.ssidHex = HexOfBytes(Text(val, at)), named = true;
    else if (key == "ssid")
      n.ssidHex = Text(val, at), named = true;
    else if (key == "mac")
      n.mac = Text(val, at);
    else if (key == "signal")
      n.signal = Text(val, at);
    else
      Fail(at, "unknown member");
  }
  if (!named) Fail(where, "needs \"name\" (text) or \"ssid\" (hexadecimal bytes)");
  return n;
}

}  // namespace

void BoxState::Load(const json& doc) {
  // Keys are visited in sorted order, so the first failure reported is the alphabetically first
  // bad member. Top-level paths are bare keys, without a "state." prefix.
  for (const auto& [key, val] : Object(doc, "state").items()) {
    const std::string& at = key;
    if (key == "name")
      name = Text(val, at);
    else if (key == "software")
      software = Text(val, at);
    else if (key == "serial")
      serial = Text(val, at);
    else if (key == "runtime")
      runtimeAtStart = Int(val, at);
    else if (key == "recvtimeout")
      recvtimeout = Int(val, at);
    else if (key == "reboot")
      reboot = Int(val, at);
    else if (key == "mDNS")
      mDNS = Int(val, at);
    else if (key == "printmode")
      printmode = Int(val, at);
    else if (key == "heartbeat")
      heartbeat = Int(val, at);
    else if (key == "eth0")
      LoadNetIf(val, eth0, at, false);
    else if (key == "4g")
      LoadNetIf(val, g4, at, false);
    else if (key == "eth1") {
      // null removes the interface. Otherwise an absent interface is created empty, then overlaid.
      if (val.is_null()) {
        eth1.reset();
      } else {
        if (!eth1) eth1 = NetIf{};
        LoadNetIf(val, *eth1, at, false);
      }
    } else if (key == "wlan") {
      if (val.is_null()) {
        wlan.reset();
      } else {
        if (!wlan) wlan = WlanIf{};
        LoadNetIf(val, *wlan, at, true);
      }
    } else if (key.size() == 4 && key.compare(0, 3, "usb") == 0 && key[3] >= '0' && key[3] <= '3') {
      LoadUsb(val, usb[key[3] - '0'], at);
    } else if (key == "networks") {
      if (!val.is_array()) Fail(at, "expected a list");
      // A given list replaces the previous networks entirely, unlike replies, which are merged.
      networks.clear();
      for (std::size_t i = 0; i < val.size(); ++i)
        networks.push_back(LoadNetwork(val[i], at + "[" + std::to_string(i) + "]"));
    } else if (key == "replies") {
      for (const auto& [cmd, reply] : Object(val, at).items())
        replies[cmd] = reply.is_string() ? reply.get<std::string>() : reply.dump();
    } else {
      Fail(at, "unknown member");
    }
  }
}

void BoxState::LoadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot be read");
  std::stringstream text;
  text << in.rdbuf();
  json doc;
  try {
    doc = json::parse(text.str());
  } catch (const json::exception& e) {
    // A parse error leaves the state untouched, since Load is not reached.
    throw std::runtime_error(path + ": not JSON: " + e.what());
  }
  try {
    Load(doc);
  } catch (const std::runtime_error& e) {
    // Keeps Load's member path after the file's path, such as "box.json: eth0.ip: expected a
    // string".
    throw std::runtime_error(path + ": " + e.what());
  }
}

}  // namespace boxsim
