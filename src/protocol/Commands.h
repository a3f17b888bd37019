#pragma once
// The commands the box understands, one function each. Every function runs
// one exchange on the session and returns its Reply: the reply text on Ok,
// otherwise the outcome and a message for people.
#include <QByteArray>
#include <QString>
#include <array>
#include <chrono>
#include <cstdint>

#include "protocol/BoxSession.h"

namespace protocol {

// Address settings of one interface.
struct AddressSettings {
  int32_t dhcp = 0;  // 0 manual, 1 DHCP
  QString ip;
  QString mask;
  QString gateway;
  QString dns;
};

// How long the USB link waits for a reply.
constexpr std::chrono::milliseconds kUsbWait{2000};
constexpr std::chrono::milliseconds kUsbScanWait{20000};  // get_wlan_ap_by_iwlist

Reply get_system_info(BoxSession &s);
Reply get_network_info(BoxSession &s);
Reply get_wlan_ap_by_iwlist(BoxSession &s);
Reply get_usb_path(BoxSession &s);
// Sends "reboot".
Reply system_reboot(BoxSession &s);
Reply set_system_name(BoxSession &s, const QByteArray &name);
Reply set_printmode(BoxSession &s, int32_t printmode);
// Sends "set_reboot" with the member "reboot".
Reply set_autoreboot(BoxSession &s, int32_t reboot);
Reply set_recvtimeout(BoxSession &s, int32_t recvtimeout);
Reply set_heartbeat(BoxSession &s, int32_t heartbeat);
Reply set_eth0_mac(BoxSession &s, const QByteArray &mac);
Reply set_eth1_mac(BoxSession &s, const QByteArray &mac);
Reply set_usb_port(BoxSession &s, const std::array<int32_t, 4> &port);
Reply set_usb_path(BoxSession &s, const std::array<QString, 4> &path);
Reply set_eth0_config(BoxSession &s, const AddressSettings &netinfo);
Reply set_eth1_config(BoxSession &s, const AddressSettings &netinfo);
// The box restarts its WLAN on these two and may drop the connection
// before it answers: callers count Reply::Sent() as done.
Reply set_wlan_config(BoxSession &s, bool utf8, const QString &ssid, const QString &password, const QString &bssid,
                      const AddressSettings &netinfo);
Reply set_wlan_restart(BoxSession &s);
// Sends the member "mDNS".
Reply set_mDNS_enable(BoxSession &s, int32_t enable);

}  // namespace protocol
