#include "protocol/Commands.h"

#include <type_traits>

#include "protocol/ComPacket.h"
#include "protocol/RequestText.h"

namespace ComPacket {
namespace {

enum class Success { WhenReceived, WhenOpened };

// Runs the exchange and copies the reply into ret when one was received.
template <typename Ret>
bool Run(int way, Ret& ret, const RequestText& request, uint32_t usbWaitMs = kUsbWaitMs,
         Success rule = Success::WhenReceived) {
  const Outcome outcome = Exchange(way, request.Text(), usbWaitMs);
  const bool received = outcome == Outcome::Received;
  if (received) {
    if constexpr (std::is_same_v<Ret, QString>) {
      ret = QString::fromUtf8(ReplyBytes());
    } else {
      ret = ReplyBytes();
    }
  }
  return rule == Success::WhenOpened ? outcome != Outcome::LinkNotOpened : received;
}

RequestText& AddNetInfo(RequestText& r, const TNetInfo& n) {
  return r.Add("dhcp", n.dhcp).Add("ip", n.ip).Add("mask", n.mask).Add("gateway", n.gateway).Add("dns", n.dns);
}

}  // namespace

bool get_system_info(int way, QString& ret) { return Run(way, ret, RequestText("get_system_info")); }

bool get_network_info(int way, QString& ret) { return Run(way, ret, RequestText("get_network_info")); }

bool get_wlan_ap_by_iwlist(int way, QString& ret) {
  return Run(way, ret, RequestText("get_wlan_ap_by_iwlist"), kUsbScanWaitMs);
}

bool get_usb_path(int way, QString& ret) { return Run(way, ret, RequestText("get_usb_path")); }

bool system_reboot(int way, QString& /*ret*/) {
  // The reply of a rebooting box is of no interest; the caller's text stays.
  return Exchange(way, RequestText("reboot").Text(), kUsbWaitMs) == Outcome::Received;
}

bool set_system_name(int way, QByteArray& ret, const QByteArray& name) {
  return Run(way, ret, RequestText("set_system_name").Add("name", name));
}

bool set_printmode(int way, QString& ret, int32_t printmode) {
  return Run(way, ret, RequestText("set_printmode").Add("printmode", printmode));
}

bool set_autoreboot(int way, QByteArray& ret, int32_t reboot) {
  return Run(way, ret, RequestText("set_reboot").Add("reboot", reboot));
}

bool set_recvtimeout(int way, QByteArray& ret, int32_t recvtimeout) {
  return Run(way, ret, RequestText("set_recvtimeout").Add("recvtimeout", recvtimeout));
}

bool set_heartbeat(int way, QString& ret, int32_t heartbeat) {
  return Run(way, ret, RequestText("set_heartbeat").Add("heartbeat", heartbeat));
}

bool set_eth0_mac(int way, QString& ret, const QByteArray& mac) {
  return Run(way, ret, RequestText("set_eth0_mac").Add("mac", mac));
}

bool set_eth1_mac(int way, QString& ret, const QByteArray& mac) {
  return Run(way, ret, RequestText("set_eth1_mac").Add("mac", mac));
}

bool set_usb_port(int way, QString& ret, const std::array<int32_t, 4>& port) {
  return Run(way, ret,
             RequestText("set_usb_port").Add("port0", port[0]).Add("port1", port[1]).Add("port2", port[2]).Add("port3", port[3]));
}

bool set_usb_path(int way, QString& ret, const std::array<QString, 4>& path) {
  return Run(way, ret,
             RequestText("set_usb_path").Add("usb0", path[0]).Add("usb1", path[1]).Add("usb2", path[2]).Add("usb3", path[3]));
}

bool set_eth0_config(int way, QString& ret, const TNetInfo& netinfo) {
  RequestText r("set_eth0_config");
  return Run(way, ret, AddNetInfo(r, netinfo));
}

bool set_eth1_config(int way, QString& ret, const TNetInfo& netinfo) {
  RequestText r("set_eth1_config");
  return Run(way, ret, AddNetInfo(r, netinfo));
}

bool set_wlan_config(int way, QString& ret, bool utf8, const QString& ssid, const QString& password,
                     const QString& bssid, const TNetInfo& netinfo) {
  // The member order differs from the argument order: bssid before password.
  RequestText r("set_wlan_config");
  r.Add("utf8", QByteArray(utf8 ? "1" : "0")).Add("ssid", ssid).Add("bssid", bssid).Add("password", password);
  return Run(way, ret, AddNetInfo(r, netinfo), kUsbWaitMs, Success::WhenOpened);
}

bool set_wlan_restart(int way, QString& ret) {
  return Run(way, ret, RequestText("set_wlan_restart"), kUsbWaitMs, Success::WhenOpened);
}

bool set_mDNS_enable(int way, QByteArray& ret, int32_t enable) {
  return Run(way, ret, RequestText("set_mDNS_enable").Add("mDNS", enable));
}

}  // namespace ComPacket
