#pragma once
// The commands the box understands, one function each. Every function runs
// one exchange over the link that way selects (0 USB, 1 Network, anything
// else Internet) and returns whether the command succeeded; ret receives
// the reply text. Errors (AppError) pass through to the caller.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

namespace ComPacket {

// Address settings of one interface.
struct TNetInfo {
  int32_t dhcp = 0;  // 0 manual, 1 DHCP
  QString ip;
  QString mask;
  QString gateway;
  QString dns;
};

// How long the USB link waits for a reply.
constexpr uint32_t kUsbWaitMs = 2000;
constexpr uint32_t kUsbScanWaitMs = 20000;  // get_wlan_ap_by_iwlist

bool get_system_info(int way, QString& ret);
bool get_network_info(int way, QString& ret);
bool get_wlan_ap_by_iwlist(int way, QString& ret);
bool get_usb_path(int way, QString& ret);
// Sends "reboot"; ret is never written.
bool system_reboot(int way, QString& ret);
bool set_system_name(int way, QByteArray& ret, const QByteArray& name);
bool set_printmode(int way, QString& ret, int32_t printmode);
// Sends "set_reboot" with the member "reboot".
bool set_autoreboot(int way, QByteArray& ret, int32_t reboot);
bool set_recvtimeout(int way, QByteArray& ret, int32_t recvtimeout);
bool set_heartbeat(int way, QString& ret, int32_t heartbeat);
bool set_eth0_mac(int way, QString& ret, const QByteArray& mac);
bool set_eth1_mac(int way, QString& ret, const QByteArray& mac);
bool set_usb_port(int way, QString& ret, const std::array<int32_t, 4>& port);
bool set_usb_path(int way, QString& ret, const std::array<QString, 4>& path);
bool set_eth0_config(int way, QString& ret, const TNetInfo& netinfo);
bool set_eth1_config(int way, QString& ret, const TNetInfo& netinfo);
// Succeeds whenever the link opened, reply or not (always on USB).
bool set_wlan_config(int way, QString& ret, bool utf8, const QString& ssid, const QString& password,
                     const QString& bssid, const TNetInfo& netinfo);
bool set_wlan_restart(int way, QString& ret);
// Sends the member "mDNS".
bool set_mDNS_enable(int way, QByteArray& ret, int32_t enable);

}  // namespace ComPacket
