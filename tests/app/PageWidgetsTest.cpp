// The settings pages' views over the main window's widgets: values shown read
// back as they were, each from its own control, and values not read leave
// their controls alone.
#include <gtest/gtest.h>

#include <QComboBox>

#include "MessageRecorder.h"
#include "app/MainWindow.h"
#include "settings/ui/SettingsPageWidgets.h"

using settings::AddressSettings;
using settings::Interface;

namespace {

struct Pages {
  Pages() { w.firstConnectTimer->stop(); }
  testsupport::MessageRecorder rec;
  app::MainWindow w;
  settings::SettingsPageWidgets view{w.Controls(), {}};
};

QString Describe(const AddressSettings& a) {
  return QStringLiteral("%1 %2 %3 %4 %5").arg(a.dhcp).arg(a.ip, a.mask, a.gateway, a.dns);
}

}  // namespace

TEST(PageWidgets, EachInterfaceKeepsItsOwnAddresses) {
  Pages p;
  // Every field of every interface different, so that a control read or
  // written for another shows.
  const struct {
    Interface iface;
    AddressSettings shown;
    int modeRead;
  } cases[] = {
      {Interface::Eth0, {0, "10.0.0.1", "255.0.0.0", "10.0.0.254", "10.0.0.253"}, 0},
      {Interface::Eth1, {1, "10.1.0.1", "255.255.0.0", "10.1.0.254", "10.1.0.253"}, 1},
      {Interface::Wlan, {5, "10.2.0.1", "255.255.255.0", "10.2.0.254", "10.2.0.253"}, -1},  // no such mode
  };
  for (const auto& c : cases) {
    if (c.iface == Interface::Wlan)
      p.view.ShowWlanAddresses(c.shown);
    else
      p.view.ShowAddresses(c.iface, c.shown);
  }
  for (const auto& c : cases) {
    const AddressSettings read =
        c.iface == Interface::Wlan ? p.view.WlanShown().addresses : p.view.AddressesShown(c.iface);
    AddressSettings expected = c.shown;
    expected.dhcp = c.modeRead;
    EXPECT_EQ(Describe(read), Describe(expected)) << int(c.iface);
  }
}

TEST(PageWidgets, SystemValuesShownReadBackAndUnreadOnesStay) {
  Pages p;
  settings::SystemStatus status;
  status.name = QStringLiteral("Front desk");
  status.receiveTimeout = QStringLiteral("45");
  status.autoRestart = 3;
  status.macDiscovery = 9;  // not one of the choices
  p.view.ShowStatus(status);
  settings::SystemSettings read = p.view.SystemShown();
  EXPECT_EQ(read.name, QStringLiteral("Front desk"));
  EXPECT_EQ(read.receiveTimeout, QStringLiteral("45"));
  EXPECT_EQ(read.autoRestart, 3);
  EXPECT_EQ(read.macDiscovery, -1);

  settings::SystemStatus later;
  later.name = QStringLiteral("Back office");
  later.version = QStringLiteral("20230815.2 SN1");
  p.view.ShowStatus(later);
  read = p.view.SystemShown();
  EXPECT_EQ(read.name, QStringLiteral("Back office"));
  EXPECT_EQ(read.receiveTimeout, QStringLiteral("45"));
  EXPECT_EQ(read.autoRestart, 3);
  EXPECT_EQ(p.view.VersionShown(), QStringLiteral("20230815.2 SN1"));

  // Blank empties every value of a box.
  p.view.ShowStatus(settings::SystemStatus::Blank());
  read = p.view.SystemShown();
  EXPECT_TRUE(read.name.isEmpty() && read.receiveTimeout.isEmpty() && p.view.VersionShown().isEmpty());
  EXPECT_EQ(read.autoRestart, -1);
  EXPECT_TRUE(p.rec.messages().empty()) << p.rec.Summary().toStdString();
}

TEST(PageWidgets, TheNetworkListedFirstIsChosen) {
  Pages p;
  p.view.ShowNetworks({QStringLiteral("Office (m1)"), QStringLiteral("Home (m2)")});
  p.w.Controls().networks->hidePopup();
  EXPECT_EQ(p.view.WlanShown().network, 0);
  p.view.ShowNetworks({});
  p.w.Controls().networks->hidePopup();
  EXPECT_EQ(p.view.WlanShown().network, -1);
}
