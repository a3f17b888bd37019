#pragma once
// The connection-method dialog: USB, local network or Internet (the last
// page has no tab; an administrator reveals it with Ctrl+Shift+I).
#include <QComboBox>
#include <QDialog>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTimer>
#include <functional>
#include <vector>

#include "protocol/Link.h"

class QStandardItem;

namespace discovery {

class BoxDirectory;

class ConnectDialog : public QDialog {
  Q_OBJECT
 public:
  // usbPresent reads the USB link's presence flag; boxes is the main
  // window's directory of the boxes heard, whose addresses the network page
  // offers as they come and go.
  ConnectDialog(QWidget *owner, std::function<bool()> usbPresent, const BoxDirectory *boxes);

  QTabWidget *methods;
  QWidget *usbPage;
  QWidget *networkPage;
  QWidget *internetPage;
  QLabel *usbState;
  QLabel *usbHint;
  QComboBox *addressBox;
  QLineEdit *serialEdit;
  QPushButton *okButton;
  QPushButton *closeButton;
  QTimer *usbStateTimer;  // the USB state, every second

  // The USB state shown again (the timer's work, every second).
  void onUsbStateTick();
  // The administrators' chord: the Internet page gets its tab and is shown.
  void ShowInternetPage();
  // Opening while the connection is an Internet one (which only the chord
  // can have made): that page is selected, its tab stays out of the row.
  void OpenOnInternetPage();
  // The page of a link kind selected; the Internet page as OpenOnInternetPage.
  void ShowMethod(protocol::LinkKind kind);
  // The link kind of the page shown, and what its page holds: the address
  // typed or picked, or the serial number. USB has no target of its own.
  protocol::LinkKind ChosenMethod() const;
  QString ChosenTarget() const;

 private:
  // OK: warns when the network page holds no valid address.
  void onOkClicked();
  void PageShown(int index);
  // The directory's notices: the address list follows it, in the order the
  // boxes were first heard. News is gathered and shown at most every
  // kNewsMs, so that a flood of announcements costs a few repaints a second
  // rather than one per datagram.
  static constexpr int kNewsMs = 100;
  void BoxAdded(const QString &address);
  void BoxRemoved(const QString &address);
  void ShowNews();
  bool OfferBox(const QString &address);
  void WithdrawBox(const QString &address);
  void WithdrawAll();
  void SelectFirstOffered();
  std::function<bool()> usbPresent_;
  const BoxDirectory *boxes_;
  QHash<QString, QStandardItem *> offered_;  // addressBox's entry of each address offered
  QTimer *news_;
  std::vector<QString> arrived_;  // heard since the list was last brought up to date, in order
  QSet<QString> arrivedSet_;
  QSet<QString> gone_;  // dropped by the directory since then
};

}  // namespace discovery
