// The wizard's widgets: three pages without tabs and the bottom bar.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTabBar>
#include <QVBoxLayout>

#include "install/ui/InstallWizard.h"
#include "install/ui/WizardWidgets.h"
#include "util/SafeSlot.h"
#include "util/ui/DialogPlacement.h"

namespace install {

using namespace wizard;  // the pages' own widgets

namespace {

// A field that reads like a label but can be edited.
QLineEdit *FlatEdit(QWidget *parent, const char *name) {
  // The Base colour is set to the Button colour, so the editable field has the dialog's background
  // instead of a white box.
  auto *e = Named(new QLineEdit(parent), name);
  e->setFrame(false);
  QPalette p = e->palette();
  p.setColor(QPalette::Base, p.color(QPalette::Button));
  e->setPalette(p);
  return e;
}

}  // namespace

// Every widget is parented to serverPage, so the tab widget owns and deletes them along with the
// page.
void InstallWizard::BuildServerPage() {
  serverPage = Named(new QWidget, "ts1");
  serverTitle = Title(serverPage, "lbl1", tr("Select the print server to install"));
  serverHint = Grey(serverPage, "lbl11",
                    tr("Select a printer that needs to be installed in the list on "
                       "the left,\n"
                       " and click Next after selecting it"));
  addServerButton = Named(new QPushButton(tr("Connect using IP address"), serverPage), "btn_add_device");
  serverList = List(serverPage, "lv_device", {tr("Printer server")}, 2, 32);
  // Names that differ only in their end stay distinguishable when the column is narrow.
  serverList->setTextElideMode(Qt::ElideMiddle);
  printerList = List(serverPage, "lv_Printer", {tr("Printer name"), tr("IP address"), tr("Port")}, 3, 32);
  // The widths leave the third column the rest of the printer list.
  printerList->header()->resizeSection(0, 210);
  printerList->header()->resizeSection(1, 110);
  listeningBar = Named(new QProgressBar(serverPage), "pb1");
  listeningBar->setRange(0, 0);  // a marquee: it only shows that the wizard listens
  listeningBar->setTextVisible(false);
  listeningBar->setFixedHeight(6);

  auto *lists = new QHBoxLayout;
  // The server list and the printer list share the width 2 to 5.
  lists->addWidget(serverList, 2);
  lists->addWidget(printerList, 5);
  auto *page = new QVBoxLayout(serverPage);
  page->addLayout(Header(serverTitle, serverHint, addServerButton));
  // The lists take all the spare height; the bar below keeps its fixed 6 pixels.
  page->addLayout(lists, 1);
  page->addWidget(listeningBar);
}

// Address and port are editable FlatEdits, and editing them updates the URI and the follow choice.
// The URI itself is read-only.
void InstallWizard::BuildInstallPage() {
  installPage = Named(new QWidget, "ts3");
  portHeading = Grey(installPage, "lbl10", tr("Printer port information"));
  deviceUriLabel = Named(new QLabel(tr("Port name:"), installPage), "lbl7");
  deviceUriEdit = FlatEdit(installPage, "edt_port_name");
  deviceUriEdit->setReadOnly(true);
  addressLabel = Named(new QLabel(tr("Print server IP address:"), installPage), "lbl8");
  addressEdit = FlatEdit(installPage, "edt_ip_addr");
  portLabel = Named(new QLabel(tr("Port:"), installPage), "lbl9");
  portEdit = FlatEdit(installPage, "edt_port");
  followCheck = Named(new QCheckBox(tr("Follow the box when its address changes"), installPage), "chk_follow");
  // Stays disabled until UpdateFollowChoice finds a serial number for the shown address.
  followCheck->setEnabled(false);
  driverHeading = Grey(installPage, "lbl112", tr("Printer Driver Information"));
  printerNameLabel = Named(new QLabel(tr("Printer name:"), installPage), "lbl121");
  printerNameEdit = Named(new QLineEdit(installPage), "edt_printer_name");
  driverRefEdit = Named(new QLineEdit(installPage), "edt_inf_path");
  driverNameEdit = Named(new QLineEdit(installPage), "edt_driver_name");
  // The hidden fields carry page 2's driver to Request: the ref decides the driver source and the
  // name goes into the request.
  for (QLineEdit *hidden : {driverRefEdit, driverNameEdit}) {
    hidden->setReadOnly(true);
    hidden->hide();
  }
  openPrintersCheck = Named(new QCheckBox(tr("Display the system printer window after the "
                                             "installation is complete"),
                                          installPage),
                            "chk_OpenControlPanel");
  openPropertiesCheck =
      Named(new QCheckBox(tr("After the installation is complete, open the printer properties"), installPage),
            "chk_OpenProperties");
  // InstallPageShown replaces this default with whether a printer tool is installed.
  openPropertiesCheck->setChecked(true);
  installButton = Named(new QPushButton(tr("Now to install the printer"), installPage), "btn11");
  testPageButton = Named(new QPushButton(tr("Print test page"), installPage), "btn_testpage");
  // Enabled by Tell once an installation has made a queue.
  testPageButton->setEnabled(false);

  auto *port = new QGridLayout;
  // Both grids get the same minimum label width, so the two groups of fields line up.
  port->setColumnMinimumWidth(0, 170);
  port->addWidget(deviceUriLabel, 0, 0);
  port->addWidget(deviceUriEdit, 0, 1);
  port->addWidget(addressLabel, 1, 0);
  port->addWidget(addressEdit, 1, 1);
  port->addWidget(portLabel, 2, 0);
  port->addWidget(portEdit, 2, 1);
  auto *driver = new QGridLayout;
  driver->setColumnMinimumWidth(0, 170);
  driver->addWidget(printerNameLabel, 0, 0);
  driver->addWidget(printerNameEdit, 0, 1);
  auto *actions = new QHBoxLayout;
  actions->addStretch(1);
  actions->addWidget(testPageButton);
  actions->addWidget(installButton);

  auto *page = new QVBoxLayout(installPage);
  page->addWidget(portHeading);
  page->addLayout(port);
  page->addWidget(followCheck);
  page->addSpacing(10);
  page->addWidget(driverHeading);
  page->addLayout(driver);
  page->addSpacing(10);
  page->addWidget(openPrintersCheck);
  page->addWidget(openPropertiesCheck);
  page->addStretch(1);
  page->addLayout(actions);
}

// The order matters: the pages and DriverPage exist before they are added as tabs, and every
// widget exists before the connects below use it.
InstallWizard::InstallWizard(QWidget *owner, WizardContext context)
    : QDialog(owner, util::FixedDialogFlags()), context_(std::move(context)) {
  using util::Safe;
  setObjectName(QStringLiteral("InstallWizard"));
  setWindowTitle(tr("Printer Setup Wizard"));

  pages = Named(new QTabWidget(this), "pgc_step");
  BuildServerPage();
  // DriverPage runs its slow work through this window's Run, so its jobs are counted and cancelled
  // with the window's own.
  driverPage = new DriverPage([this](const QString &text, DriverPage::Work work,
                                     std::function<void()> done) { Run(text, std::move(work), std::move(done)); },
                              [this] { return PrinterForDrivers(); });
  BuildInstallPage();
  pages->addTab(serverPage, QString());
  pages->addTab(driverPage, QString());
  pages->addTab(installPage, QString());
  // The hidden tab bar leaves Previous and Next as the only way to change pages.
  pages->tabBar()->hide();  // the buttons move between the pages
  pages->setDocumentMode(true);

  closeButton = Named(new QPushButton(tr("Close(&C)"), this), "btn1");
  previousButton = Named(new QPushButton(tr("Previous(&P)"), this), "btn_Previous");
  nextButton = Named(new QPushButton(tr("Next(&N)"), this), "btn_Next");
  // Enter presses the focused button, elsewhere the default: Next, and on
  // the last page the installation (PageShown).
  nextButton->setDefault(true);
  // Tab follows the buttons as they stand: Previous, Next, Close; on the
  // last page the test page button stands left of the install button.
  setTabOrder(previousButton, nextButton);
  setTabOrder(nextButton, closeButton);
  // The test page button and the install button live on page 3 and are chained apart from the
  // bottom bar.
  setTabOrder(testPageButton, installButton);
  auto *bar = new QHBoxLayout;
  bar->addStretch(1);
  bar->addWidget(previousButton);
  bar->addWidget(nextButton);
  bar->addSpacing(16);
  bar->addWidget(closeButton);
  auto *frame = new QFrame(this);
  frame->setFrameShape(QFrame::HLine);
  frame->setFrameShadow(QFrame::Sunken);
  auto *column = new QVBoxLayout(this);
  column->addWidget(pages, 1);
  column->addWidget(frame);
  column->addLayout(bar);

  // Close rejects the dialog directly; the destructor cancels any jobs still running.
  connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(previousButton, &QPushButton::clicked, this, Safe(this, &InstallWizard::onPreviousClicked));
  connect(nextButton, &QPushButton::clicked, this, Safe(this, &InstallWizard::onNextClicked));
  connect(addServerButton, &QPushButton::clicked, this, Safe(this, &InstallWizard::onAddServerClicked));
  connect(installButton, &QPushButton::clicked, this, Safe(this, &InstallWizard::onInstallClicked));
  // A typed address is another box: ask it for its serial in turn.
  connect(addressEdit, &QLineEdit::editingFinished, this, [this] {
    // A changed address may be another box, so the follow choice is worked out before the URI is
    // shown.
    util::RunGuarded([this] {
      UpdateFollowChoice();
      ShowDeviceUri();
    });
  });
  connect(portEdit, &QLineEdit::editingFinished, this, Safe(this, &InstallWizard::ShowDeviceUri));
  // Toggling follow adds or removes the serial number in the URI.
  connect(followCheck, &QCheckBox::toggled, this, [this](bool) { util::RunGuarded([this] { ShowDeviceUri(); }); });
  connect(testPageButton, &QPushButton::clicked, this, Safe(this, &InstallWizard::onTestPageClicked));
  connect(serverList, &QTreeWidget::itemSelectionChanged, this, Safe(this, &InstallWizard::onServerSelected));
  // Every page change, by the buttons or by code, goes through PageShown.
  connect(pages, &QTabWidget::currentChanged, this, [this](int index) { util::RunGuarded([&] { PageShown(index); }); });

  // The size is fixed before centring, so CentreOver places the window's final size.
  setFixedSize(700, 470);
  util::CentreOver(this, owner);
  // Start runs last, after all the connects, so directory notices land on lists that are already
  // built.
  util::RunGuarded([this] { Start(); });
}

}  // namespace install
