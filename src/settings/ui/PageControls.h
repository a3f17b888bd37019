#pragma once
// The main window's controls as typed pointers, handed over by the code that
// lays them out: the pages' views, the window's handlers and the tests use
// these, never a search by object name (the names stay, for translations
// and screenshots). Every pointer is set once the layout is built.
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <array>

namespace settings {

// One interface's address settings with the buttons beside them.
struct AddressControls {
  QComboBox* mode = nullptr;
  QLineEdit* ip = nullptr;
  QLineEdit* mask = nullptr;
  QLineEdit* gateway = nullptr;
  QLineEdit* dns = nullptr;
  QPushButton* check = nullptr;  // "Check IP status"
  QPushButton* ping = nullptr;   // "CMD"
  QPushButton* save = nullptr;
};

struct PageControls {
  // System info
  QLineEdit* version = nullptr;
  QLineEdit* runTime = nullptr;
  QLineEdit* name = nullptr;
  QLineEdit* receiveTimeout = nullptr;
  QComboBox* autoRestart = nullptr;
  QComboBox* macDiscovery = nullptr;
  QPushButton* saveSystem = nullptr;
  // Network status information, and the computer's own addresses
  QLineEdit* eth0Line = nullptr;
  QLineEdit* eth1Line = nullptr;
  QLineEdit* wlanLine = nullptr;
  QLineEdit* mobileLine = nullptr;
  QPlainTextEdit* localAddresses = nullptr;
  // USB printer information, USB0..USB3
  std::array<QLineEdit*, 4> usbLines{};
  // The address sections
  AddressControls eth0, eth1, wlan;
  QWidget* eth1Section = nullptr;
  QWidget* wlanSection = nullptr;
  QWidget* wifiPageButton = nullptr;
  // WLAN
  QComboBox* networks = nullptr;
  QLineEdit* password = nullptr;
  QPushButton* scanWifi = nullptr;
  QPushButton* restartWifi = nullptr;
  // Install the printer
  QPushButton* installPrinter = nullptr;
  // The bottom bar
  QPushButton* connect = nullptr;
  QPushButton* refresh = nullptr;
  QPushButton* update = nullptr;
  QPushButton* advanced = nullptr;
  QPushButton* reboot = nullptr;
  QPushButton* fleet = nullptr;
};

}  // namespace settings
