// The wizard's widgets: three pages without tabs and the bottom bar.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTabBar>
#include <QVBoxLayout>

#include "install/ui/InstallWizard.h"
#include "util/SafeSlot.h"
#include "util/ui/DialogPlacement.h"

namespace install {

namespace {

template <typename W>
W *Named(W *widget, const char *name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

QLabel *Title(QWidget *parent, const char *name, const QString &text) {
  auto *l = Named(new QLabel(text, parent), name);
  QFont f = l->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * 1.15);
  l->setFont(f);
  l->setStyleSheet(QStringLiteral("color: maroon;"));
  return l;
}

QLabel *Grey(QWidget *parent, const char *name, const QString &text) {
  auto *l = Named(new QLabel(text, parent), name);
  l->setStyleSheet(QStringLiteral("color: grey;"));
  return l;
}

// A read-only report list; columns past `visible` hold the entry's
// sub-items without showing them.
QTreeWidget *List(QWidget *parent, const char *name, const QStringList &headers, int columns, int iconSize) {
  auto *l = Named(new QTreeWidget(parent), name);
  l->setColumnCount(columns);
  l->setHeaderLabels(headers);
  for (int c = int(headers.size()); c < columns; ++c) l->setColumnHidden(c, true);
  l->setRootIsDecorated(false);
  l->setEditTriggers(QAbstractItemView::NoEditTriggers);
  l->setSelectionMode(QAbstractItemView::SingleSelection);
  l->setSelectionBehavior(QAbstractItemView::SelectRows);
  l->setUniformRowHeights(true);
  l->setIconSize(QSize(iconSize, iconSize));
  return l;
}

// A field that reads like a label but can be edited.
QLineEdit *FlatEdit(QWidget *parent, const char *name) {
  auto *e = Named(new QLineEdit(parent), name);
  e->setFrame(false);
  QPalette p = e->palette();
  p.setColor(QPalette::Base, p.color(QPalette::Button));
  e->setPalette(p);
  return e;
}

QHBoxLayout *Header(QLabel *title, QLabel *hint, QPushButton *button) {
  auto *texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(title);
  texts->addWidget(hint);
  auto *row = new QHBoxLayout;
  row->addLayout(texts, 1);
  row->addWidget(button, 0, Qt::AlignBottom);
  return row;
}

}  // namespace

void InstallWizard::BuildServerPage() {
  serverPage = Named(new QWidget, "ts1");
  serverTitle = Title(serverPage, "lbl1", tr("Select the print server to install"));
  serverHint = Grey(serverPage, "lbl11",
                    tr("Select a printer that needs to be installed in the list on "
                       "the left,\n"
                       " and click Next after selecting it"));
  addServerButton = Named(new QPushButton(tr("Connect using IP address"), serverPage), "btn_add_device");
  serverList = List(serverPage, "lv_device", {tr("Printer server")}, 2, 32);
  serverList->setTextElideMode(Qt::ElideMiddle);
  printerList = List(serverPage, "lv_Printer", {tr("Printer name"), tr("IP address"), tr("Port")}, 3, 32);
  printerList->header()->resizeSection(0, 210);
  printerList->header()->resizeSection(1, 110);
  listeningBar = Named(new QProgressBar(serverPage), "pb1");
  listeningBar->setRange(0, 0);  // a marquee: it only shows that the wizard listens
  listeningBar->setTextVisible(false);
  listeningBar->setFixedHeight(6);

  auto *lists = new QHBoxLayout;
  lists->addWidget(serverList, 2);
  lists->addWidget(printerList, 5);
  auto *page = new QVBoxLayout(serverPage);
  page->addLayout(Header(serverTitle, serverHint, addServerButton));
  page->addLayout(lists, 1);
  page->addWidget(listeningBar);
}

void InstallWizard::BuildDriverPage() {
  driverPage = Named(new QWidget, "ts2");
  driverTitle = Title(driverPage, "lbl12", tr("Select the printer manufacturer and driver"));
  driverHint = Grey(driverPage, "lbl111",
                    tr("Select the manufacturer of the printer, \n"
                       "and find the driver of your printer in the list on the right"));
  reloadDriversButton = Named(new QPushButton(tr("Reload the driver"), driverPage), "btn2");
  makerList = List(driverPage, "lv_company", {tr("Printer manufacturer")}, 1, 16);
  driverList = List(driverPage, "lv_PrinterDriver", {tr("Printer Driver List")}, 2, 16);
  fitLabel = Named(new QLabel(driverPage), "lbl_fit");
  fitLabel->setWordWrap(true);
  fromDiskButton = Named(new QPushButton(tr("Install from disk (*.inf)"), driverPage), "btn4");

  auto *lists = new QHBoxLayout;
  lists->addWidget(makerList, 2);
  lists->addWidget(driverList, 5);
  auto *foot = new QHBoxLayout;
  foot->addWidget(fitLabel, 1);
  foot->addWidget(fromDiskButton, 0, Qt::AlignTop);
  auto *page = new QVBoxLayout(driverPage);
  page->addLayout(Header(driverTitle, driverHint, reloadDriversButton));
  page->addLayout(lists, 1);
  page->addLayout(foot);
}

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
  followCheck->setEnabled(false);
  driverHeading = Grey(installPage, "lbl112", tr("Printer Driver Information"));
  printerNameLabel = Named(new QLabel(tr("Printer name:"), installPage), "lbl121");
  printerNameEdit = Named(new QLineEdit(installPage), "edt_printer_name");
  driverRefEdit = Named(new QLineEdit(installPage), "edt_inf_path");
  driverNameEdit = Named(new QLineEdit(installPage), "edt_driver_name");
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
  openPropertiesCheck->setChecked(true);
  installButton = Named(new QPushButton(tr("Now to install the printer"), installPage), "btn11");
  testPageButton = Named(new QPushButton(tr("Print test page"), installPage), "btn_testpage");
  testPageButton->setEnabled(false);

  auto *port = new QGridLayout;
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

InstallWizard::InstallWizard(QWidget *owner, WizardContext context)
    : QDialog(owner, util::FixedDialogFlags()), context_(std::move(context)) {
  using util::Safe;
  setObjectName(QStringLiteral("InstallWizard"));
  setWindowTitle(tr("Printer Setup Wizard"));

  pages = Named(new QTabWidget(this), "pgc_step");
  BuildServerPage();
  BuildDriverPage();
  BuildInstallPage();
  pages->addTab(serverPage, QString());
  pages->addTab(driverPage, QString());
  pages->addTab(installPage, QString());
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

  driverListTimer = Named(new QTimer(this), "tmr2");
  driverListTimer->setInterval(100);

  connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(previousButton, &QPushButton::clicked, this, Safe(this, &InstallWizard::onPreviousClicked));
  connect(nextButton, &QPushButton::clicked, this, Safe(this, &InstallWizard::onNextClicked));
  connect(addServerButton, &QPushButton::clicked, this, Safe(this, &InstallWizard::onAddServerClicked));
  connect(reloadDriversButton, &QPushButton::clicked, this, Safe(this, &InstallWizard::onReloadDriversClicked));
  connect(fromDiskButton, &QPushButton::clicked, this, Safe(this, &InstallWizard::onFromDiskClicked));
  connect(installButton, &QPushButton::clicked, this, Safe(this, &InstallWizard::onInstallClicked));
  // A typed address is another box: ask it for its serial in turn.
  connect(addressEdit, &QLineEdit::editingFinished, this, [this] {
    util::RunGuarded([this] {
      UpdateFollowChoice();
      ShowDeviceUri();
    });
  });
  connect(portEdit, &QLineEdit::editingFinished, this, Safe(this, &InstallWizard::ShowDeviceUri));
  connect(followCheck, &QCheckBox::toggled, this, [this](bool) { util::RunGuarded([this] { ShowDeviceUri(); }); });
  connect(testPageButton, &QPushButton::clicked, this, Safe(this, &InstallWizard::onTestPageClicked));
  connect(serverList, &QTreeWidget::itemSelectionChanged, this, Safe(this, &InstallWizard::onServerSelected));
  connect(makerList, &QTreeWidget::itemSelectionChanged, this, Safe(this, &InstallWizard::onMakerSelected));
  connect(driverList, &QTreeWidget::itemSelectionChanged, this, Safe(this, &InstallWizard::onDriverSelected));
  connect(driverListTimer, &QTimer::timeout, this, Safe(this, &InstallWizard::FillDriverPage));
  connect(pages, &QTabWidget::currentChanged, this, [this](int index) { util::RunGuarded([&] { PageShown(index); }); });

  setFixedSize(700, 470);
  util::CentreOver(this, owner);
  util::RunGuarded([this] { Start(); });
}

}  // namespace install
