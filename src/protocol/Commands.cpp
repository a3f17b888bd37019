/*
 * Turns each box command into its JSON request text and hands it to the session through one
 * helper, so every function here is a single exchange that keeps no state of its own. Members
 * appear on the wire in the order Add is called. Every command uses the default USB wait except
 * the access point scan, which gets a longer one.
 */
#include "protocol/Commands.h"

#include "protocol/RequestText.h"

namespace protocol {
namespace {

// Every command passes through here. Text() closes the JSON object, and usbWait defaults to
// kUsbWait, so only a caller that needs a longer wait names one.
Reply Run(BoxSession &s, const protocol::RequestText &request, std::chrono::milliseconds usbWait = kUsbWait) {
  return s.Send(request.Text(), usbWait);
}

// Appends the five address members in a fixed order: dhcp, ip, mask, gateway, dns. dhcp goes out
// as quoted decimal text, so 1 becomes "dhcp":"1". The eth0, eth1 and WLAN configurations share
// it, and each adds its own members before these.
protocol::RequestText &AddNetInfo(protocol::RequestText &r, const AddressSettings &n) {
  return r.Add("dhcp", n.dhcp).Add("ip", n.ip).Add("mask", n.mask).Add("gateway", n.gateway).Add("dns", n.dns);
}

using protocol::RequestText;

}  // namespace

Reply get_system_info(BoxSession &s) { return Run(s, RequestText("get_system_info")); }

Reply get_network_info(BoxSession &s) { return Run(s, RequestText("get_network_info")); }

// The scan of nearby access points waits kUsbScanWait (20 s) rather than the 2 s every other
// command uses.
Reply get_wlan_ap_by_iwlist(BoxSession &s) { return Run(s, RequestText("get_wlan_ap_by_iwlist"), kUsbScanWait); }

Reply get_usb_path(BoxSession &s) { return Run(s, RequestText("get_usb_path")); }

Reply system_reboot(BoxSession &s) { return Run(s, RequestText("reboot")); }

Reply set_system_name(BoxSession &s, const QByteArray &name) {
  return Run(s, RequestText("set_system_name").Add("name", name));
}

Reply set_printmode(BoxSession &s, int32_t printmode) {
  return Run(s, RequestText("set_printmode").Add("printmode", printmode));
}

Reply set_autoreboot(BoxSession &s, int32_t reboot) { return Run(s, RequestText("set_reboot").Add("reboot", reboot)); }

Reply set_recvtimeout(BoxSession &s, int32_t recvtimeout) {
  return Run(s, RequestText("set_recvtimeout").Add("recvtimeout", recvtimeout));
}

Reply set_heartbeat(BoxSession &s, int32_t heartbeat) {
  return Run(s, RequestText("set_heartbeat").Add("heartbeat", heartbeat));
}

Reply set_eth0_mac(BoxSession &s, const QByteArray &mac) { return Run(s, RequestText("set_eth0_mac").Add("mac", mac)); }

Reply set_eth1_mac(BoxSession &s, const QByteArray &mac) { return Run(s, RequestText("set_eth1_mac").Add("mac", mac)); }

// The four ports go out as members port0 to port3, each as quoted decimal text; for example, 9100
// becomes "port0":"9100".
Reply set_usb_port(BoxSession &s, const std::array<int32_t, 4> &port) {
  return Run(s, RequestText("set_usb_port")
                    .Add("port0", port[0])
                    .Add("port1", port[1])
                    .Add("port2", port[2])
                    .Add("port3", port[3]));
}

Reply set_usb_path(BoxSession &s, const std::array<QString, 4> &path) {
  return Run(
      s,
      RequestText("set_usb_path").Add("usb0", path[0]).Add("usb1", path[1]).Add("usb2", path[2]).Add("usb3", path[3]));
}

Reply set_eth0_config(BoxSession &s, const AddressSettings &netinfo) {
  RequestText r("set_eth0_config");
  return Run(s, AddNetInfo(r, netinfo));
}

Reply set_eth1_config(BoxSession &s, const AddressSettings &netinfo) {
  RequestText r("set_eth1_config");
  return Run(s, AddNetInfo(r, netinfo));
}

Reply set_wlan_config(BoxSession &s, bool utf8, const QString &ssid, const QString &password, const QString &bssid,
                      const AddressSettings &netinfo) {
  // The member order differs from the argument order: bssid before password.
  RequestText r("set_wlan_config");
  // utf8 travels as the string "1" or "0", not as a number, and the address members from
  // AddNetInfo come after these four.
  r.Add("utf8", QByteArray(utf8 ? "1" : "0")).Add("ssid", ssid).Add("bssid", bssid).Add("password", password);
  return Run(s, AddNetInfo(r, netinfo));
}

Reply set_wlan_restart(BoxSession &s) { return Run(s, RequestText("set_wlan_restart")); }

Reply set_mDNS_enable(BoxSession &s, int32_t enable) {
  return Run(s, RequestText("set_mDNS_enable").Add("mDNS", enable));
}

}  // namespace protocol
