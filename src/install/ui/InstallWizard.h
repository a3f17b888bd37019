#pragma once
// The printer set-up wizard: pick a print server and one of its printers,
// pick a driver, then make the port and the printer queue on this computer.
// The window knows nothing of the main window: what it needs of it comes in
// a WizardContext.
#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "install/PrinterSetup.h"
#include "install/ui/PrinterRows.h"
#include "protocol/AnnouncementReader.h"

namespace discovery {
class BoxDirectory;
}

namespace install {

struct WizardContext {
  // The main window's directory of the boxes heard: the server list shows
  // those whose announcement names them, and follows its notices.
  const discovery::BoxDirectory *boxes = nullptr;
  // Writes the address the network link connects to (status bar panel 1).
  std::function<void(const QString &)> setTargetAddress;
  // Runs work under the modal progress window with that text.
  std::function<void(const QString &, std::function<void()>)> dowork;
  // Sets the progress window's text and repaints it.
  std::function<void(const QString &)> progressText;
  // Opens a web page (the spooler's pages when no printer tool is
  // installed); QDesktopServices::openUrl when not given.
  install::UrlOpener openUrl;
};

class InstallWizard : public QDialog {
  Q_OBJECT
public:
  // How long the installation waits for the printer to be listed.
  static constexpr uint32_t kInstallWaitMs = 30000;

  InstallWizard(QWidget *owner, WizardContext context);

  QTabWidget *pgc_step;
  QPushButton *btn1; // closes the window
  QPushButton *btn_Previous;
  QPushButton *btn_Next;

  // Page 1: server and printer.
  QWidget *ts1;
  QLabel *lbl1;
  QLabel *lbl11;
  QPushButton *btn_add_device;
  QTreeWidget *lv_device;  // caption name; hidden column: address
  QTreeWidget *lv_Printer; // model, address, port
  QProgressBar *pb1;

  // Page 2: manufacturer and driver.
  QWidget *ts2;
  QLabel *lbl12;
  QLabel *lbl111;
  QPushButton *btn2; // reload the driver list
  QTreeWidget *lv_company;
  QTreeWidget *lv_PrinterDriver; // caption name; hidden column: driver file
  QLabel *lbl_fit;   // the driver chosen for the printer and its fit
  QPushButton *btn4; // install from disk

  // Page 3: names and installation.
  QWidget *ts3;
  QLabel *lbl10;
  QLabel *lbl7;
  QLineEdit *edt_port_name;
  QLabel *lbl8;
  QLineEdit *edt_ip_addr;
  QLabel *lbl9;
  QLineEdit *edt_port;
  QLabel *lbl112;
  QLabel *lbl121;
  QLineEdit *edt_printer_name;
  QLineEdit *edt_inf_path;    // hidden
  QLineEdit *edt_driver_name; // hidden
  QCheckBox *chk_OpenControlPanel;
  QCheckBox *chk_OpenProperties;
  QCheckBox *chk_follow; // the queue finds the box by its serial number (the
                         // spooler's ruze3 backend)
  QPushButton *btn11;    // installs
  QPushButton *btn_testpage; // enabled after a successful installation

  QTimer *tmr2; // loads the driver list once page 2 shows

  // Fills the printer list from what a server announced and its address.
  void AddPrinter(const protocol::BoxAnnouncement &box, const QString &ip);

  void tmr2Timer();
  void lv_deviceSelectItem();
  void btn_add_deviceClick();
  void btn_NextClick();
  void btn_PreviousClick();
  void btn2Click();
  void btn4Click();
  void lv_companySelectItem();
  void lv_PrinterDriverSelectItem();
  void btn11Click();
  void btn_testpageClick();

protected:
  void showEvent(QShowEvent *event) override;

private:
  void BuildPage1();
  void BuildPage2();
  void BuildPage3();
  void FormCreate();
  void FormShow();
  void PageShown(int index);
  void ts1Show();
  void ts2Show();
  void ts3Show();
  // Offers following when the spooler has the backend and the box reports
  // its serial number (asked under the progress window), on by default then.
  void UpdateFollowChoice();
  // The serial of the box at the address page 3 shows now; empty when the
  // address was changed since it was asked, or nothing answered.
  QString KnownSerial() const {
    return edt_ip_addr->text() == serialIp_ ? boxSerial_ : QString();
  }
  QString FollowSerial() const {
    return chk_follow->isChecked() ? KnownSerial() : QString();
  }

  void AddServer(const QString &ip, const protocol::BoxAnnouncement &box,
                 int picture);
  // The directory's notices. A box is listed once its announcement names it
  // and keeps that entry while it is heard; dropped boxes leave the list.
  void ListHeardBoxes();
  void BoxHeard(const QString &address);
  void BoxDropped(const QString &address);
  void HeardBoxesDropped();
  void LoadSystemDrivers();
  void FillManufacturers();
  void Preselect();
  void SelectManufacturer(const QString &company);
  void InstallSteps(const QString &printerName, const QString &driverName,
                    const QString &portName, const QString &infPath,
                    const QString &ip, const QString &portText,
                    const QString &location, const QString &followSerial);
  void Progress(const QString &text);
  QTreeWidgetItem *SelectedPrinter() const;

  WizardContext context_;
  QString
      preselectedFor_; // the printer row the current preselection was made for
  QString installedName_;
  bool loading_ = false; // a driver load is running
  QString boxSerial_; // the serial number the box at serialIp_ reported; empty:
                      // none
  QString serialIp_;  // the address boxSerial_ was asked at
  bool serialUnanswered_ = false; // nothing answered at serialIp_
  QHash<QString, QTreeWidgetItem *>
      heardRows_;        // lv_device's entries of the boxes heard, by address
  QString typedAddress_; // the address of the server reached by typed address,
                         // listed first
  int driverRows_ = 0; // counts fillings of the driver list: a late check of a
                       // row of an older one is dropped
};

} // namespace install
