#pragma once
// The connection-method dialog: USB, local network or Internet (the last
// page has no tab; an administrator reveals it with Ctrl+Shift+I).
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <functional>

class QTreeWidget;

namespace discovery {

class Tconnect_type_form : public QDialog {
  Q_OBJECT
 public:
  // usbPresent reads the USB link's presence flag; deviceList is the main
  // window's table of announcing boxes.
  Tconnect_type_form(QWidget* owner, std::function<bool()> usbPresent, const QTreeWidget* deviceList);

  QTabWidget* pgc1;
  QWidget* ts1;
  QWidget* ts2;
  QWidget* ts3;
  QLabel* lbl_usb_state;
  QLabel* lbl_usb_memo;
  QComboBox* cbb_ip;
  QLineEdit* edt_mqtt_id;
  QPushButton* btn_ok;
  QPushButton* btn2;
  QTimer* tmr1;

  void btn_okClick();
  void tmr1Timer();
  // The administrators' chord: the Internet page gets its tab and is shown.
  void ShowInternetPage();
  // Opening while the connection is an Internet one (which only the chord
  // can have made): that page is selected, its tab stays out of the row.
  void OpenOnInternetPage();

 private:
  void PageShown(int index);
  std::function<bool()> usbPresent_;
  const QTreeWidget* deviceList_;
};

// The enter-IP dialog of the printer set-up wizard: only collects the text.
class TDevice_IP : public QDialog {
  Q_OBJECT
 public:
  explicit TDevice_IP(QWidget* owner);
  QLineEdit* edt_ip;
  QPushButton* btn_ok;
  QPushButton* btn2;
};

}  // namespace discovery
