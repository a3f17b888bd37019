/*
 * Blanks the page's box-value controls by designer name through PageView: edits get empty text and
 * combo boxes get index -1, which leaves them with no selection.
 */
#include "settings/PageClear.h"

namespace settings {

void ClearBoxValues(PageView& view) {
  for (const char* name : {"edt_name", "edt_version", "edt_runtime", "edt_recv_timeout", "edt_eth0", "edt_eth1",
                           "edt_wlan", "edt_4g", "edt_usb1", "edt_usb2", "edt_usb3"})
    view.SetText(QString::fromLatin1(name), QString());
  for (const char* name : {"cbb_restart", "cbb_mdns"}) view.SetIndex(QString::fromLatin1(name), -1);
  for (const char* section : {"eth0", "eth1", "wlan"}) {
    const QString s = QString::fromLatin1(section);
    // For section eth0 this names cbb_eth0_dhcp, and the loop below names edt_eth0_ip through
    // edt_eth0_dns.
    view.SetIndex(QStringLiteral("cbb_%1_dhcp").arg(s), -1);
    for (const char* field : {"ip", "mask", "gw", "dns"})
      view.SetText(QStringLiteral("edt_%1_%2").arg(s, QString::fromLatin1(field)), QString());
  }
}

}  // namespace settings
