#pragma once
// The printer set-up wizard: pick a print server and one of its printers,
// pick a driver, then make the printer's queue on this computer
// (install::InstallPrinter, its questions answered with message boxes).
// The window knows nothing of the main window: what it needs of it comes in
// a WizardContext.
#include <QCheckBox>
#include <QDialog>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "install/InstallPrinter.h"
#include "install/PrinterTools.h"
#include "install/ui/DriverPage.h"
#include "install/ui/PrinterRows.h"
#include "protocol/AnnouncementReader.h"
#include "protocol/BoxRequest.h"

namespace discovery {
class BoxDirectory;
}

namespace install {

struct WizardContext {
  // The main window's directory of the boxes heard: the server list shows
  // those whose announcement names them, and follows its notices.
  const discovery::BoxDirectory *boxes = nullptr;
  // The address of the box the main window is on (over the network; empty
  // otherwise): selected in the server list when it is there. The wizard
  // never changes the main window's box.
  QString currentAddress;
  using Work = std::function<void(const protocol::WorkRequest &)>;
  // Runs work off the window's thread, with a progress window saying text,
  // modal to over, whose Cancel ends it; then done on the window's thread.
  // Returns what cancels it. Without it, work runs at once on the calling
  // thread.
  std::function<std::function<void()>(QWidget *over, const QString &text, Work work, std::function<void()> done)> start;
  // Opens a web page (the spooler's pages when no printer tool is
  // installed); QDesktopServices::openUrl when not given.
  install::UrlOpener openUrl;
};

class InstallWizard : public QDialog {
  Q_OBJECT
 public:
  InstallWizard(QWidget *owner, WizardContext context);
  // Cancels what still runs for it: its results are dropped.
  ~InstallWizard() override;

  // Work started for this window and not yet ended.
  int Running() const { return int(cancels_.size()); }

  QTabWidget *pages;
  QPushButton *closeButton;  // closes the window
  QPushButton *previousButton;
  QPushButton *nextButton;

  // Page 1: server and printer.
  QWidget *serverPage;
  QLabel *serverTitle;
  QLabel *serverHint;
  QPushButton *addServerButton;
  QTreeWidget *serverList;   // caption name; hidden column: address
  QTreeWidget *printerList;  // model, address, port
  QProgressBar *listeningBar;

  // Page 2: manufacturer and driver.
  DriverPage *driverPage;

  // Page 3: names and installation.
  QWidget *installPage;
  QLabel *portHeading;
  QLabel *deviceUriLabel;
  QLineEdit *deviceUriEdit;  // the device URI the queue will print to
  QLabel *addressLabel;
  QLineEdit *addressEdit;
  QLabel *portLabel;
  QLineEdit *portEdit;
  QLabel *driverHeading;
  QLabel *printerNameLabel;
  QLineEdit *printerNameEdit;
  QLineEdit *driverRefEdit;   // hidden
  QLineEdit *driverNameEdit;  // hidden
  QCheckBox *openPrintersCheck;
  QCheckBox *openPropertiesCheck;
  QCheckBox *followCheck;       // the queue finds the box by its serial number (the
                                // spooler's ruze3 backend)
  QPushButton *installButton;   // installs
  QPushButton *testPageButton;  // enabled after a successful installation

  // Fills the printer list from what a server announced and its address.
  void AddPrinter(const protocol::BoxAnnouncement &box, const QString &ip);

  void onServerSelected();
  void onAddServerClicked();
  // Asks the box at a typed address for its printers.
  void AskServer(const QString &ip);
  void onNextClicked();
  void onPreviousClicked();
  void onInstallClicked();
  // Installs, once the user has said to.
  void InstallConfirmed();
  void onTestPageClicked();

 protected:
  void showEvent(QShowEvent *event) override;

 private:
  void BuildServerPage();
  void BuildInstallPage();
  void Start();
  void ListServersAnew();
  void PageShown(int index);
  void ServerPageShown();
  void DriverPageShown();
  void InstallPageShown();
  // Offers following when the spooler has the backend and the box reports
  // its serial number (asked under the progress window), on by default then.
  void UpdateFollowChoice();
  // The serial of the box at the address page 3 shows now; empty when the
  // address was changed since it was asked, or nothing answered.
  QString KnownSerial() const { return addressEdit->text() == serialIp_ ? boxSerial_ : QString(); }
  QString FollowSerial() const { return followCheck->isChecked() ? KnownSerial() : QString(); }

  void AddServer(const QString &ip, const protocol::BoxAnnouncement &box, int picture);
  // The directory's notices. A box is listed once its announcement names it
  // and keeps that entry while it is heard; dropped boxes leave the list.
  void ListHeardBoxes();
  void BoxHeard(const QString &address);
  void BoxDropped(const QString &address);
  void HeardBoxesDropped();
  // The device URI the queue would print to, as page 3 stands now.
  void ShowDeviceUri();
  // The request page 3 stands for (port already checked to be a number).
  install::InstallRequest Request(int port) const;
  // Says what an installation came to and opens what the user asked for.
  void Tell(const install::InstallOutcome &outcome);
  // Runs work as a request (WizardContext::start); done runs only while
  // this window lives.
  void Run(const QString &text, WizardContext::Work work, std::function<void()> done);
  // What the box at a typed address said to get_system_info.
  void ServerAnswered(const QString &ip, const protocol::Reply &reply);
  // What the box at ip said when asked for its serial number.
  void SerialAnswered(const QString &ip, const QString &serial, bool unanswered);
  void ShowFollowChoice();
  QTreeWidgetItem *SelectedPrinter() const;
  // The selected printer as the driver page needs it.
  std::optional<PrinterForDriver> PrinterForDrivers() const;

  WizardContext context_;
  QString installedQueue_;  // the queue the test page goes to
  // The driver (its driverRef) the user took at Next although it lacks
  // programs: the installation does not ask again.
  QString acceptedLacking_;
  bool askingSerial_ = false;                     // the box at serialIp_ is being asked
  std::map<int, std::function<void()>> cancels_;  // of the work running, by number
  int nextWork_ = 1;
  QString boxSerial_;                            // the serial number the box at serialIp_ reported; empty:
                                                 // none
  QString serialIp_;                             // the address boxSerial_ was asked at
  bool serialUnanswered_ = false;                // nothing answered at serialIp_
  QHash<QString, QTreeWidgetItem *> heardRows_;  // serverList's entries of the boxes heard, by address
  QString typedAddress_;                         // the address of the server reached by typed address,
                                                 // listed first
};

}  // namespace install
