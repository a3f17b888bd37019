// The wizard's widgets: three pages without tabs and the bottom bar.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTabBar>
#include <QVBoxLayout>

#include "install/ui/InstallWizard.h"
#include "util/DialogPlacement.h"
#include "util/SafeSlot.h"

namespace install {

namespace {

template <typename W> W *Named(W *widget, const char *name) {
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
QTreeWidget *List(QWidget *parent, const char *name, const QStringList &headers,
                  int columns, int iconSize) {
  auto *l = Named(new QTreeWidget(parent), name);
  l->setColumnCount(columns);
  l->setHeaderLabels(headers);
  for (int c = int(headers.size()); c < columns; ++c)
    l->setColumnHidden(c, true);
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

} // namespace

void InstallWizard::BuildPage1() {
  ts1 = Named(new QWidget, "ts1");
  lbl1 = Title(ts1, "lbl1", tr("Select the print server to install"));
  lbl11 = Grey(ts1, "lbl11",
               tr("Select a printer that needs to be installed in the list on "
                  "the left,\n"
                  " and click Next after selecting it"));
  btn_add_device = Named(new QPushButton(tr("Connect using IP address"), ts1),
                         "btn_add_device");
  lv_device = List(ts1, "lv_device", {tr("Printer server")}, 2, 32);
  lv_Printer = List(ts1, "lv_Printer",
                    {tr("Printer name"), tr("IP address"), tr("Port")}, 3, 32);
  lv_Printer->header()->resizeSection(0, 210);
  lv_Printer->header()->resizeSection(1, 110);
  pb1 = Named(new QProgressBar(ts1), "pb1");
  pb1->setRange(0, 0); // a marquee: it only shows that the wizard listens
  pb1->setTextVisible(false);
  pb1->setFixedHeight(6);

  auto *lists = new QHBoxLayout;
  lists->addWidget(lv_device, 2);
  lists->addWidget(lv_Printer, 5);
  auto *page = new QVBoxLayout(ts1);
  page->addLayout(Header(lbl1, lbl11, btn_add_device));
  page->addLayout(lists, 1);
  page->addWidget(pb1);
}

void InstallWizard::BuildPage2() {
  ts2 = Named(new QWidget, "ts2");
  lbl12 = Title(ts2, "lbl12", tr("Select the printer manufacturer and driver"));
  lbl111 =
      Grey(ts2, "lbl111",
           tr("Select the manufacturer of the printer, \n"
              "and find the driver of your printer in the list on the right"));
  btn2 = Named(new QPushButton(tr("Reload the driver"), ts2), "btn2");
  lv_company = List(ts2, "lv_company", {tr("Printer manufacturer")}, 1, 16);
  lv_PrinterDriver =
      List(ts2, "lv_PrinterDriver", {tr("Printer Driver List")}, 2, 16);
  lbl_fit = Named(new QLabel(ts2), "lbl_fit");
  lbl_fit->setWordWrap(true);
  btn4 = Named(new QPushButton(tr("Install from disk (*.inf)"), ts2), "btn4");

  auto *lists = new QHBoxLayout;
  lists->addWidget(lv_company, 2);
  lists->addWidget(lv_PrinterDriver, 5);
  auto *foot = new QHBoxLayout;
  foot->addWidget(lbl_fit, 1);
  foot->addWidget(btn4, 0, Qt::AlignTop);
  auto *page = new QVBoxLayout(ts2);
  page->addLayout(Header(lbl12, lbl111, btn2));
  page->addLayout(lists, 1);
  page->addLayout(foot);
}

void InstallWizard::BuildPage3() {
  ts3 = Named(new QWidget, "ts3");
  lbl10 = Grey(ts3, "lbl10", tr("Printer port information"));
  lbl7 = Named(new QLabel(tr("Port name:"), ts3), "lbl7");
  edt_port_name = FlatEdit(ts3, "edt_port_name");
  lbl8 = Named(new QLabel(tr("Print server IP address:"), ts3), "lbl8");
  edt_ip_addr = FlatEdit(ts3, "edt_ip_addr");
  lbl9 = Named(new QLabel(tr("Port:"), ts3), "lbl9");
  edt_port = FlatEdit(ts3, "edt_port");
  chk_follow =
      Named(new QCheckBox(tr("Follow the box when its address changes"), ts3),
            "chk_follow");
  chk_follow->setEnabled(false);
  lbl112 = Grey(ts3, "lbl112", tr("Printer Driver Information"));
  lbl121 = Named(new QLabel(tr("Printer name:"), ts3), "lbl121");
  edt_printer_name = Named(new QLineEdit(ts3), "edt_printer_name");
  edt_inf_path = Named(new QLineEdit(ts3), "edt_inf_path");
  edt_driver_name = Named(new QLineEdit(ts3), "edt_driver_name");
  for (QLineEdit *hidden : {edt_inf_path, edt_driver_name}) {
    hidden->setReadOnly(true);
    hidden->hide();
  }
  chk_OpenControlPanel =
      Named(new QCheckBox(tr("Display the system printer window after the "
                             "installation is complete"),
                          ts3),
            "chk_OpenControlPanel");
  chk_OpenProperties = Named(
      new QCheckBox(
          tr("After the installation is complete, open the printer properties"),
          ts3),
      "chk_OpenProperties");
  chk_OpenProperties->setChecked(true);
  btn11 =
      Named(new QPushButton(tr("Now to install the printer"), ts3), "btn11");
  btn_testpage =
      Named(new QPushButton(tr("Print test page"), ts3), "btn_testpage");
  btn_testpage->setEnabled(false);

  auto *port = new QGridLayout;
  port->setColumnMinimumWidth(0, 170);
  port->addWidget(lbl7, 0, 0);
  port->addWidget(edt_port_name, 0, 1);
  port->addWidget(lbl8, 1, 0);
  port->addWidget(edt_ip_addr, 1, 1);
  port->addWidget(lbl9, 2, 0);
  port->addWidget(edt_port, 2, 1);
  auto *driver = new QGridLayout;
  driver->setColumnMinimumWidth(0, 170);
  driver->addWidget(lbl121, 0, 0);
  driver->addWidget(edt_printer_name, 0, 1);
  auto *actions = new QHBoxLayout;
  actions->addStretch(1);
  actions->addWidget(btn_testpage);
  actions->addWidget(btn11);

  auto *page = new QVBoxLayout(ts3);
  page->addWidget(lbl10);
  page->addLayout(port);
  page->addWidget(chk_follow);
  page->addSpacing(10);
  page->addWidget(lbl112);
  page->addLayout(driver);
  page->addSpacing(10);
  page->addWidget(chk_OpenControlPanel);
  page->addWidget(chk_OpenProperties);
  page->addStretch(1);
  page->addLayout(actions);
}

InstallWizard::InstallWizard(QWidget *owner, WizardContext context)
    : QDialog(owner, util::FixedDialogFlags()), context_(std::move(context)) {
  using util::Safe;
  setObjectName(QStringLiteral("InstallWizard"));
  setWindowTitle(tr("Printer Setup Wizard"));

  pgc_step = Named(new QTabWidget(this), "pgc_step");
  BuildPage1();
  BuildPage2();
  BuildPage3();
  pgc_step->addTab(ts1, QString());
  pgc_step->addTab(ts2, QString());
  pgc_step->addTab(ts3, QString());
  pgc_step->tabBar()->hide(); // the buttons move between the pages
  pgc_step->setDocumentMode(true);

  btn1 = Named(new QPushButton(tr("Close(&C)"), this), "btn1");
  btn_Previous =
      Named(new QPushButton(tr("Previous(&P)"), this), "btn_Previous");
  btn_Next = Named(new QPushButton(tr("Next(&N)"), this), "btn_Next");
  // Enter presses the focused button, elsewhere the default: Next, and on
  // the last page the installation (PageShown).
  btn_Next->setDefault(true);
  // Tab follows the buttons as they stand: Previous, Next, Close; on the
  // last page the test page button stands left of the install button.
  setTabOrder(btn_Previous, btn_Next);
  setTabOrder(btn_Next, btn1);
  setTabOrder(btn_testpage, btn11);
  auto *bar = new QHBoxLayout;
  bar->addStretch(1);
  bar->addWidget(btn_Previous);
  bar->addWidget(btn_Next);
  bar->addSpacing(16);
  bar->addWidget(btn1);
  auto *frame = new QFrame(this);
  frame->setFrameShape(QFrame::HLine);
  frame->setFrameShadow(QFrame::Sunken);
  auto *column = new QVBoxLayout(this);
  column->addWidget(pgc_step, 1);
  column->addWidget(frame);
  column->addLayout(bar);

  tmr2 = Named(new QTimer(this), "tmr2");
  tmr2->setInterval(100);

  connect(btn1, &QPushButton::clicked, this, &QDialog::reject);
  connect(btn_Previous, &QPushButton::clicked, this,
          Safe(this, &InstallWizard::btn_PreviousClick));
  connect(btn_Next, &QPushButton::clicked, this,
          Safe(this, &InstallWizard::btn_NextClick));
  connect(btn_add_device, &QPushButton::clicked, this,
          Safe(this, &InstallWizard::btn_add_deviceClick));
  connect(btn2, &QPushButton::clicked, this,
          Safe(this, &InstallWizard::btn2Click));
  connect(btn4, &QPushButton::clicked, this,
          Safe(this, &InstallWizard::btn4Click));
  connect(btn11, &QPushButton::clicked, this,
          Safe(this, &InstallWizard::btn11Click));
  // A typed address is another box: ask it for its serial in turn.
  connect(edt_ip_addr, &QLineEdit::editingFinished, this,
          Safe(this, &InstallWizard::UpdateFollowChoice));
  connect(btn_testpage, &QPushButton::clicked, this,
          Safe(this, &InstallWizard::btn_testpageClick));
  connect(lv_device, &QTreeWidget::itemSelectionChanged, this,
          Safe(this, &InstallWizard::lv_deviceSelectItem));
  connect(lv_company, &QTreeWidget::itemSelectionChanged, this,
          Safe(this, &InstallWizard::lv_companySelectItem));
  connect(lv_PrinterDriver, &QTreeWidget::itemSelectionChanged, this,
          Safe(this, &InstallWizard::lv_PrinterDriverSelectItem));
  connect(tmr2, &QTimer::timeout, this, Safe(this, &InstallWizard::tmr2Timer));
  connect(pgc_step, &QTabWidget::currentChanged, this,
          [this](int index) { util::RunGuarded([&] { PageShown(index); }); });

  setFixedSize(700, 470);
  util::CentreOver(this, owner);
  util::RunGuarded([this] { FormCreate(); });
}

} // namespace install
