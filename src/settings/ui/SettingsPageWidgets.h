#pragma once
// The settings pages' views over the main window's widgets: the controls
// are found once by their object names under the window, and read and
// written as typed values.
#include <QComboBox>
#include <QLineEdit>
#include <array>
#include <functional>

#include "settings/PageViews.h"

namespace settings {

class SettingsPageWidgets final : public SystemPageView, public NetworkPageView, public WifiPageView {
 public:
  // A control missing under root is a fault of ours: util::AppError.
  // relayout runs after a section was shown or hidden.
  SettingsPageWidgets(QWidget* root, std::function<void()> relayout);

  SystemSettings SystemShown() const override;
  QString VersionShown() const override;
  void ShowStatus(const SystemStatus& status) override;

  AddressSettings AddressesShown(Interface eth) const override;
  void ShowAddresses(Interface eth, const AddressSettings& addresses) override;

  WlanSettings WlanShown() const override;
  void ShowWlanAddresses(const AddressSettings& addresses) override;
  void ShowNetworks(const QStringList& names) override;

 private:
  struct AddressControls {
    QComboBox* mode;
    QLineEdit* ip;
    QLineEdit* mask;
    QLineEdit* gateway;
    QLineEdit* dns;
  };
  AddressControls FindAddressControls(const char* iface) const;
  const AddressControls& Controls(Interface iface) const;
  static AddressSettings Read(const AddressControls& c);
  static void Show(const AddressControls& c, const AddressSettings& a);

  QWidget* root_;
  std::function<void()> relayout_;
  QLineEdit* name_;
  QLineEdit* version_;
  QLineEdit* runTime_;
  QLineEdit* receiveTimeout_;
  QComboBox* autoRestart_;
  QComboBox* macDiscovery_;
  QLineEdit* eth0Line_;
  QLineEdit* eth1Line_;
  QLineEdit* wlanLine_;
  QLineEdit* mobileLine_;
  std::array<QLineEdit*, 4> usbLines_;
  QWidget* eth1Section_;
  QWidget* wlanSection_;
  QWidget* wifiPageButton_;
  AddressControls eth0_;
  AddressControls eth1_;
  AddressControls wlan_;
  QComboBox* networks_;
  QLineEdit* password_;
};

}  // namespace settings
