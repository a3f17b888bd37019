#pragma once
// What the simulated box knows about itself: identity, interfaces, printers,
// settings and the WLAN networks in range. Commands read and change it.
#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace boxsim {

struct NetIf {
  std::string ip;
  std::string mac;
  int dhcp = 0;
  std::string mask;
  std::string gateway;
  std::string dns;
};

struct WlanIf : NetIf {
  std::string ssid;  // hexadecimal name bytes of the joined network
  std::string bssid;
  std::string password;
  int utf8 = 1;
};

struct UsbPort {
  std::string info;  // IEEE 1284 device id; empty when no printer is attached
  std::string port;  // TCP port that serves the printer, as text
  std::string path;
};

struct WlanNetwork {
  std::string ssidHex;
  std::string mac;
  std::string signal;
};

struct BoxState {
  using Clock = std::chrono::steady_clock;

  std::string name;
  std::string software;
  std::string serial;
  int recvtimeout = 0;
  int reboot = 0;
  int mDNS = 0;
  int printmode = 0;
  int heartbeat = 0;
  NetIf eth0;
  std::optional<NetIf> eth1;
  std::optional<WlanIf> wlan;
  NetIf g4;
  std::array<UsbPort, 4> usb;
  std::vector<WlanNetwork> networks;
  // Fixed reply texts by command name, sent instead of the generated ones.
  std::map<std::string, std::string> replies;

  // Seconds the box had been up when boxsim started, and when that was.
  int64_t runtimeAtStart = 0;
  Clock::time_point started = Clock::now();

  static BoxState Default();

  int64_t Runtime(Clock::time_point now = Clock::now()) const;
  void RestartUptime(Clock::time_point now = Clock::now());

  // Overlays the members present in doc onto this state. Throws
  // std::runtime_error naming the member on unknown members or wrong types.
  void Load(const nlohmann::json& doc);
  // Reads a state file (see Load); throws std::runtime_error.
  void LoadFile(const std::string& path);
};

// Uppercase hexadecimal text of the bytes, two digits per byte.
std::string HexOfBytes(std::string_view bytes);

}  // namespace boxsim
