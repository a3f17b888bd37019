#pragma once
// The administrator's advanced settings window and the way in to it.
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "protocol/BoxSession.h"

#include "settings/ui/WidgetPageView.h"

namespace settings {

// What the window needs of the main window: its link test (which warns the
// user itself) and the connection type the commands go over. Both are asked
// at the moment a command is about to run.
struct AdminContext {
  std::function<bool()> checkConnect;
  // The session with the box of the moment (valid after checkConnect).
  std::function<protocol::BoxSession &()> session;
};

// The access code the password prompt must be given.
inline const QString kAdminAccessCode = QStringLiteral("531904");

// Shows the password prompt modally; whenever it closes (OK, Enter, close
// box, Escape) with the access code typed, shows the advanced window
// modally. A wrong code does nothing.
void OpenAdvancedSettings(QWidget *owner, const AdminContext &context);

class AdminWindow : public QDialog {
  Q_OBJECT
public:
  AdminWindow(QWidget *owner, AdminContext context);

  QGroupBox *grp_basic;
  QComboBox *cbb_tran_mode;
  QComboBox *cbb_heartbeat;
  QLineEdit *edt_eth0_mac;
  QLineEdit *edt_eth1_mac;
  QPushButton *btn1;  // saves the print transfer mode
  QPushButton *btn13; // saves the heartbeat
  QPushButton *btn11; // saves ETH0's MAC address
  QPushButton *btn12; // saves ETH1's MAC address

  QGroupBox *grp_usb_port;
  QLineEdit *edt_usb0;
  QLineEdit *edt_usb1;
  QLineEdit *edt_usb2;
  QLineEdit *edt_usb3;
  QPushButton *btn2;

  QGroupBox *grp_usb_path;
  QLineEdit *edt_usb0_path;
  QLineEdit *edt_usb1_path;
  QLineEdit *edt_usb2_path;
  QLineEdit *edt_usb3_path;
  QPushButton *btn21;

  QPushButton *btn_read;
  QPushButton *btn3; // closes the window

  void FormShow();
  void btn_readClick();
  void Set_Value(const QString &text);
  void Set_Usb_Path_Value(const QString &text);
  void btn1Click();
  void btn13Click();
  void btn11Click();
  void btn12Click();
  void btn2Click();
  void btn21Click();

protected:
  void showEvent(QShowEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

private:
  // The readers see the window's own controls; they know more names than
  // this window has.
  WidgetPageView view_{this, WidgetPageView::Missing::Ignore};

  // Every save starts with the link test; it warns the user itself.
  bool LinkUsable() const;
  protocol::BoxSession &Session() const;
  static void ReportSave(const protocol::Reply &reply);
  void SaveMac(const QLineEdit *edit,
               protocol::Reply (*command)(protocol::BoxSession &,
                                          const QByteArray &));

  AdminContext context_;
};

} // namespace settings
