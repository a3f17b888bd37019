#pragma once
// The settings pages' views over the main window's widgets, read and
// written as typed values.
#include <functional>

#include "settings/PageViews.h"
#include "settings/ui/PageControls.h"

namespace settings {

class SettingsPageWidgets final : public SystemPageView, public NetworkPageView, public WifiPageView {
 public:
  // relayout runs after a section was shown or hidden.
  SettingsPageWidgets(const PageControls& controls, std::function<void()> relayout);

  SystemSettings SystemShown() const override;
  QString VersionShown() const override;
  void ShowStatus(const SystemStatus& status) override;

  AddressSettings AddressesShown(Interface eth) const override;
  void ShowAddresses(Interface eth, const AddressSettings& addresses) override;

  WlanSettings WlanShown() const override;
  void ShowWlanAddresses(const AddressSettings& addresses) override;
  void ShowNetworks(const QStringList& names) override;

 private:
  const AddressControls& Controls(Interface iface) const;
  static AddressSettings Read(const AddressControls& c);
  static void Show(const AddressControls& c, const AddressSettings& a);

  PageControls c_;
  std::function<void()> relayout_;
};

}  // namespace settings
