#pragma once
// The administrator's advanced settings window and the way in to it.
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <functional>

#include "protocol/BoxRequest.h"
#include "protocol/BoxSession.h"
#include "settings/AdvancedValues.h"

namespace settings {

// What the window needs of the main window: its link test (which warns the
// user itself) and the connection type the commands go over. Both are asked
// at the moment a command is about to run.
struct AdminContext {
  std::function<bool()> checkConnect;
  // The session with the box of the moment (valid after checkConnect).
  std::function<protocol::BoxSession&()> session;
  // Runs work for the box of the moment as a request, off the window's
  // thread, then done on it; without it the work runs inline on the
  // session (tests, screenshots).
  std::function<void(std::function<void(const protocol::BoxRequest&)>, std::function<void()>)> start;
};

// The access code the password prompt must be given.
inline const QString kAdminAccessCode = QStringLiteral("531904");

// Opens the password prompt over owner and returns; whenever it closes (OK,
// Enter, close box, Escape) with the access code typed, the advanced window
// opens over owner. A wrong code does nothing.
void OpenAdvancedSettings(QWidget* owner, const AdminContext& context);

class AdminWindow : public QDialog {
  Q_OBJECT
 public:
  AdminWindow(QWidget* owner, AdminContext context);

  QGroupBox* basicGroup;
  QComboBox* transferMode;
  QComboBox* heartbeat;
  QLineEdit* eth0Mac;
  QLineEdit* eth1Mac;
  QPushButton* saveTransferMode;
  QPushButton* saveHeartbeat;
  QPushButton* saveEth0Mac;
  QPushButton* saveEth1Mac;

  QGroupBox* usbPortGroup;
  std::array<QLineEdit*, 4> usbPorts;
  QPushButton* saveUsbPorts;

  QGroupBox* usbPathGroup;
  std::array<QLineEdit*, 4> usbPaths;
  QPushButton* saveUsbPaths;

  QPushButton* readButton;
  QPushButton* closeButton;

  // Reads the box's values into the window (as it does when it opens).
  void onReadClicked();
  void onSaveTransferModeClicked();
  void onSaveHeartbeatClicked();
  void onSaveEth0MacClicked();
  void onSaveEth1MacClicked();
  void onSaveUsbPortsClicked();
  void onSaveUsbPathsClicked();

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Show(const AdvancedSettings& values);
  // Every save starts with the link test; it warns the user itself.
  bool LinkUsable() const;
  protocol::BoxSession& Session() const;
  static void ReportSave(const protocol::Reply& reply);
  void SaveMac(const QLineEdit* edit, protocol::Reply (*command)(protocol::BoxSession&, const QByteArray&));
  // Sends one setting as a request and says what came of it.
  void Save(std::function<protocol::Reply(protocol::BoxSession&)> send);
  // Runs work for the box; the window's buttons stay disabled meanwhile, and
  // done runs only if the window is still there.
  void Run(std::function<void(const protocol::BoxRequest&)> work, std::function<void(AdminWindow&)> done);
  void SetSending(bool sending);

  AdminContext context_;
};

}  // namespace settings
