/*
 * Implements the system, network and Wi-Fi page views over the main window's widgets, held as a
 * copy of the PageControls pointers. The Shown methods gather current widget values into settings
 * structs, and the Show methods write them back, with long texts scrolled to their start and
 * out-of-range indices clearing the combo box. ShowStatus writes only the fields the status
 * actually carries, then runs the relayout callback once if any section's visibility was set.
 */
#include "settings/ui/SettingsPageWidgets.h"

namespace settings {

namespace {

// Long texts show their beginning.
void SetLine(QLineEdit* edit, const QString& text) {
  edit->setText(text);
  edit->setCursorPosition(0);
}

// A number outside the list leaves it with no choice.
void Choose(QComboBox* list, int index) { list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1); }

// Runs show only for a value the status holds; an empty optional leaves its widget as it was.
template <typename T, typename F>
void IfRead(const std::optional<T>& value, F&& show) {
  if (value) show(*value);
}

}  // namespace

SettingsPageWidgets::SettingsPageWidgets(const PageControls& controls, std::function<void()> relayout)
    : c_(controls), relayout_(std::move(relayout)) {}

// Wlan, and any value not matched above, falls through to the WLAN controls, so a reference is
// always returned.
const AddressControls& SettingsPageWidgets::Controls(Interface iface) const {
  switch (iface) {
    case Interface::Eth0:
      return c_.eth0;
    case Interface::Eth1:
      return c_.eth1;
    case Interface::Wlan:
      break;
  }
  return c_.wlan;
}

AddressSettings SettingsPageWidgets::Read(const AddressControls& c) {
  // The mode combo's index is the first field, the one Show later feeds back into Choose; it is -1
  // when nothing is chosen.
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
  // Combo indices are taken as they stand, -1 when no item is chosen.
  return {c_.name->text(), c_.receiveTimeout->text(), c_.autoRestart->currentIndex(), c_.macDiscovery->currentIndex()};
}

QString SettingsPageWidgets::VersionShown() const { return c_.version->text(); }

void SettingsPageWidgets::ShowStatus(const SystemStatus& s) {
  IfRead(s.name, [&](const QString& t) { SetLine(c_.name, t); });
  IfRead(s.version, [&](const QString& t) { SetLine(c_.version, t); });
  IfRead(s.runTime, [&](const QString& t) { SetLine(c_.runTime, t); });
  IfRead(s.receiveTimeout, [&](const QString& t) { SetLine(c_.receiveTimeout, t); });
  IfRead(s.autoRestart, [&](int i) { Choose(c_.autoRestart, i); });
  IfRead(s.macDiscovery, [&](int i) { Choose(c_.macDiscovery, i); });
  IfRead(s.eth0, [&](const QString& t) { SetLine(c_.eth0Line, t); });
  IfRead(s.eth1, [&](const QString& t) { SetLine(c_.eth1Line, t); });
  IfRead(s.wlan, [&](const QString& t) { SetLine(c_.wlanLine, t); });
  IfRead(s.mobile, [&](const QString& t) { SetLine(c_.mobileLine, t); });
  // A long device id is cut at the edit's edge: the whole id in its tool tip.
  for (size_t n = 0; n < c_.usbLines.size(); ++n)
    IfRead(s.usb[n], [&](const QString& t) {
      SetLine(c_.usbLines[n], t);
      c_.usbLines[n]->setToolTip(t);
    });
  // Set whenever either visibility fact is present, even if it matches what is already shown, so
  // relayout runs at most once per call.
  bool relayout = false;
  IfRead(s.hasEth1, [&](bool shown) { c_.eth1Section->setVisible(shown), relayout = true; });
  IfRead(s.hasWlan, [&](bool shown) {
    c_.wlanSection->setVisible(shown);
    c_.wifiPageButton->setVisible(shown);
    relayout = true;
  });
  // An empty relayout callback is skipped.
  if (relayout && relayout_) relayout_();
}

AddressSettings SettingsPageWidgets::AddressesShown(Interface eth) const { return Read(Controls(eth)); }

void SettingsPageWidgets::ShowAddresses(Interface eth, const AddressSettings& addresses) {
  Show(Controls(eth), addresses);
}

WlanSettings SettingsPageWidgets::WlanShown() const {
  // The chosen network's index and the password, together with the WLAN address fields.
  return {c_.networks->currentIndex(), c_.password->text(), Read(c_.wlan)};
}

void SettingsPageWidgets::ShowWlanAddresses(const AddressSettings& addresses) { Show(c_.wlan, addresses); }

void SettingsPageWidgets::ShowNetworks(const QStringList& names) {
  c_.networks->clear();
  c_.networks->addItems(names);
  c_.networks->setCurrentIndex(0);
  // Opens the drop-down at once so the user sees the names a scan produced.
  c_.networks->showPopup();
}

}  // namespace settings
