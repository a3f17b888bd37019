#include "settings/ui/SettingsPageWidgets.h"

#include "util/ErrorReport.h"

namespace settings {

namespace {

template <typename W>
W* Find(const QWidget* root, const QString& name) {
  W* w = root->findChild<W*>(name);
  if (!w) throw util::AppError(QStringLiteral("No control named %1").arg(name));
  return w;
}

template <typename W>
W* Find(const QWidget* root, const char* name) {
  return Find<W>(root, QString::fromLatin1(name));
}

// Long texts show their beginning.
void SetLine(QLineEdit* edit, const QString& text) {
  edit->setText(text);
  edit->setCursorPosition(0);
}

// A number outside the list leaves it with no choice.
void Choose(QComboBox* list, int index) { list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1); }

template <typename T, typename F>
void IfRead(const std::optional<T>& value, F&& show) {
  if (value) show(*value);
}

}  // namespace

SettingsPageWidgets::SettingsPageWidgets(QWidget* root, std::function<void()> relayout)
    : root_(root),
      relayout_(std::move(relayout)),
      name_(Find<QLineEdit>(root, "edt_name")),
      version_(Find<QLineEdit>(root, "edt_version")),
      runTime_(Find<QLineEdit>(root, "edt_runtime")),
      receiveTimeout_(Find<QLineEdit>(root, "edt_recv_timeout")),
      autoRestart_(Find<QComboBox>(root, "cbb_restart")),
      macDiscovery_(Find<QComboBox>(root, "cbb_mdns")),
      eth0Line_(Find<QLineEdit>(root, "edt_eth0")),
      eth1Line_(Find<QLineEdit>(root, "edt_eth1")),
      wlanLine_(Find<QLineEdit>(root, "edt_wlan")),
      mobileLine_(Find<QLineEdit>(root, "edt_4g")),
      usbLines_{Find<QLineEdit>(root, "edt_usb0"), Find<QLineEdit>(root, "edt_usb1"), Find<QLineEdit>(root, "edt_usb2"),
                Find<QLineEdit>(root, "edt_usb3")},
      eth1Section_(Find<QWidget>(root, "pnl_eth1")),
      wlanSection_(Find<QWidget>(root, "pnl_wlan_conf")),
      wifiPageButton_(Find<QWidget>(root, "pnl_wifi")),
      eth0_(FindAddressControls("eth0")),
      eth1_(FindAddressControls("eth1")),
      wlan_(FindAddressControls("wlan")),
      networks_(Find<QComboBox>(root, "cbb_wlan_ap")),
      password_(Find<QLineEdit>(root, "edt_wlan_pwd")) {}

SettingsPageWidgets::AddressControls SettingsPageWidgets::FindAddressControls(const char* iface) const {
  const QString i = QString::fromLatin1(iface);
  return {Find<QComboBox>(root_, QStringLiteral("cbb_%1_dhcp").arg(i)),
          Find<QLineEdit>(root_, QStringLiteral("edt_%1_ip").arg(i)),
          Find<QLineEdit>(root_, QStringLiteral("edt_%1_mask").arg(i)),
          Find<QLineEdit>(root_, QStringLiteral("edt_%1_gw").arg(i)),
          Find<QLineEdit>(root_, QStringLiteral("edt_%1_dns").arg(i))};
}

const SettingsPageWidgets::AddressControls& SettingsPageWidgets::Controls(Interface iface) const {
  switch (iface) {
    case Interface::Eth0:
      return eth0_;
    case Interface::Eth1:
      return eth1_;
    case Interface::Wlan:
      break;
  }
  return wlan_;
}

AddressSettings SettingsPageWidgets::Read(const AddressControls& c) {
  return AddressSettings{c.mode->currentIndex(), c.ip->text(), c.mask->text(), c.gateway->text(), c.dns->text()};
}

void SettingsPageWidgets::Show(const AddressControls& c, const AddressSettings& a) {
  Choose(c.mode, a.dhcp);
  SetLine(c.ip, a.ip);
  SetLine(c.mask, a.mask);
  SetLine(c.gateway, a.gateway);
  SetLine(c.dns, a.dns);
}

SystemSettings SettingsPageWidgets::SystemShown() const {
  return {name_->text(), receiveTimeout_->text(), autoRestart_->currentIndex(), macDiscovery_->currentIndex()};
}

QString SettingsPageWidgets::VersionShown() const { return version_->text(); }

void SettingsPageWidgets::ShowStatus(const SystemStatus& s) {
  IfRead(s.name, [&](const QString& t) { SetLine(name_, t); });
  IfRead(s.version, [&](const QString& t) { SetLine(version_, t); });
  IfRead(s.runTime, [&](const QString& t) { SetLine(runTime_, t); });
  IfRead(s.receiveTimeout, [&](const QString& t) { SetLine(receiveTimeout_, t); });
  IfRead(s.autoRestart, [&](int i) { Choose(autoRestart_, i); });
  IfRead(s.macDiscovery, [&](int i) { Choose(macDiscovery_, i); });
  IfRead(s.eth0, [&](const QString& t) { SetLine(eth0Line_, t); });
  IfRead(s.eth1, [&](const QString& t) { SetLine(eth1Line_, t); });
  IfRead(s.wlan, [&](const QString& t) { SetLine(wlanLine_, t); });
  IfRead(s.mobile, [&](const QString& t) { SetLine(mobileLine_, t); });
  for (size_t n = 0; n < usbLines_.size(); ++n) IfRead(s.usb[n], [&](const QString& t) { SetLine(usbLines_[n], t); });
  bool relayout = false;
  IfRead(s.hasEth1, [&](bool shown) { eth1Section_->setVisible(shown), relayout = true; });
  IfRead(s.hasWlan, [&](bool shown) {
    wlanSection_->setVisible(shown);
    wifiPageButton_->setVisible(shown);
    relayout = true;
  });
  if (relayout && relayout_) relayout_();
}

AddressSettings SettingsPageWidgets::AddressesShown(Interface eth) const { return Read(Controls(eth)); }

void SettingsPageWidgets::ShowAddresses(Interface eth, const AddressSettings& addresses) {
  Show(Controls(eth), addresses);
}

WlanSettings SettingsPageWidgets::WlanShown() const {
  return {networks_->currentIndex(), password_->text(), Read(wlan_)};
}

void SettingsPageWidgets::ShowWlanAddresses(const AddressSettings& addresses) { Show(wlan_, addresses); }

void SettingsPageWidgets::ShowNetworks(const QStringList& names) {
  networks_->clear();
  networks_->addItems(names);
  networks_->setCurrentIndex(0);
  networks_->showPopup();
}

}  // namespace settings
