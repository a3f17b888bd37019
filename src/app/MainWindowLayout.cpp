// Builds the main window's widgets: every section, caption, default text
// and item list of the page, each widget named with its designer name.
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStatusBar>
#include <QVBoxLayout>

#include "ClickPanel.h"
#include "MainWindow.h"
#include "util/ui/TabOrder.h"

namespace app {
namespace {

// Every section places its rows on this grid: captions start at x 40, fields at x 230 and are 300
// wide, and row n sits at y 34 + n × 25, so row 0 clears the section title, which ends at y 28.
constexpr int kLabelX = 40;
constexpr int kFieldX = 230;
constexpr int kFieldW = 300;
constexpr int kRowH = 25;
constexpr int kFirstRowY = 34;

// Index 0 is the manual setting and index 1 is DHCP. The ETH sections select 0 at start; the WLAN
// list selects nothing (-1) until a box fills it.
QStringList DhcpItems() {
  return {MainWindow::tr("Set the IP address manually (recommended)"),
          MainWindow::tr("DHCP automatically assigns addresses")};
}

// Places the controls of one section in rows, the way the page reads.
class SectionBuilder {
 public:
  SectionBuilder(QWidget *page, QVBoxLayout *layout, const char *name, const QString &title, int height)
      : section_(new QWidget(page)) {
    section_->setObjectName(QString::fromLatin1(name));
    section_->setFixedSize(800, height);
    layout->addWidget(section_);
    if (!title.isEmpty()) {
      auto *t = new QLabel(title, section_);
      t->setObjectName(QString::fromLatin1(name) + QStringLiteral("_title"));
      t->setGeometry(20, 6, 400, 22);
      t->setStyleSheet(QStringLiteral("color: purple; font-weight: bold; font-size: 10pt;"));
      auto *line = new QFrame(section_);
      line->setFrameShape(QFrame::HLine);
      line->setGeometry(20, height - 4, 760, 2);
      line->setStyleSheet(QStringLiteral("color: #b0b0a0;"));
    }
  }

  QWidget *section() const { return section_; }
  // Rows are absolute positions, not layout cells. For example, row 5 gives 34 + 5 × 25 = 159.
  int RowY(int row) const { return kFirstRowY + row * kRowH; }

  // By default the caption is 230 − 40 − 10 = 180 wide, leaving a 10-pixel gap before the field
  // column.
  QLabel *Label(const QString &caption, int row, int x = kLabelX, int w = kFieldX - kLabelX - 10) {
    auto *l = new QLabel(caption, section_);
    l->setGeometry(x, RowY(row), w, 22);
    return l;
  }

  // The caption becomes the field's buddy, so its mnemonic moves focus to the field. A read-only
  // field loses its frame and background, so it reads as plain text on the section.
  QLineEdit *Edit(const char *name, const QString &caption, int row, bool readOnly = false, int w = kFieldW) {
    QLabel *label = Label(caption, row);
    auto *e = new QLineEdit(section_);
    label->setBuddy(e);
    e->setObjectName(QString::fromLatin1(name));
    e->setGeometry(kFieldX, RowY(row), w, 22);
    if (readOnly) {
      e->setReadOnly(true);
      e->setFrame(false);
      e->setStyleSheet(QStringLiteral("background: transparent;"));
    }
    return e;
  }

  // selected may be -1, which leaves the list with no current item. The WLAN lists use this
  // because their items arrive later.
  QComboBox *List(const char *name, const QString &caption, int row, const QStringList &items, int selected) {
    QLabel *label = Label(caption, row);
    auto *c = new QComboBox(section_);
    label->setBuddy(c);
    c->setObjectName(QString::fromLatin1(name));
    c->setGeometry(kFieldX, RowY(row), kFieldW, 22);
    c->addItems(items);
    c->setCurrentIndex(selected);
    return c;
  }

  // Buttons take absolute coordinates rather than a row, because they sit beside a field (x past
  // the field column) or below the last row.
  QPushButton *Button(const char *name, const QString &caption, int x, int y, int w = 130) {
    auto *b = new QPushButton(caption, section_);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(x, y, w, 24);
    return b;
  }

 private:
  QWidget *section_;
};

// The header picture is drawn at run time at 157 × 41, the header's height. BuildHeader places it
// flush with the right edge of the 925-wide window.
QPixmap HeaderPicture() {
  QPixmap pm(157, 41);
  pm.fill(Qt::black);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(255, 128, 64), 2));
  p.drawRoundedRect(QRectF(10, 9, 30, 22), 3, 3);
  // The four small bars start 6.5 pixels apart, at x 14, 20.5, 27 and 33.5, along the bottom of
  // the rounded outline.
  for (int i = 0; i < 4; ++i) p.fillRect(QRectF(14 + i * 6.5, 25, 4, 3), QColor(255, 128, 64));
  p.setPen(Qt::white);
  QFont f = p.font();
  f.setBold(true);
  f.setPixelSize(13);
  p.setFont(f);
  // The text box runs from x 48 to the pixmap's right edge at 157, to the right of the drawn
  // outline.
  p.drawText(QRect(48, 0, 109, 41), Qt::AlignVCenter | Qt::AlignLeft, MainWindow::tr("Print Server"));
  return pm;
}

// Builds one ETH interface's section and fills its AddressControls. Control names are built from
// field and interface, so "edt" with "eth0" plus "_ip" gives "edt_eth0_ip". It returns the section
// so the caller can keep it, as it does for ETH1.
QWidget *AddEthSection(QWidget *page, QVBoxLayout *layout, const char *panel, const QString &title, const char *eth,
                       const char *checkBtn, const char *cmdBtn, const char *saveBtn, const QString &saveCaption,
                       settings::AddressControls &c) {
  SectionBuilder s(page, layout, panel, title, 192);
  const auto n = [eth](const char *field) {
    return QStringLiteral("%1_%2").arg(QString::fromLatin1(field), QString::fromLatin1(eth)).toLatin1();
  };
  // Each name is a temporary QByteArray whose constData lives only until the end of this
  // statement. SectionBuilder copies it into the object name within the call.
  c.mode =
      s.List(n("cbb").append("_dhcp").constData(), MainWindow::tr("How to obtain an IP address"), 0, DhcpItems(), 0);
  c.ip = s.Edit(n("edt").append("_ip").constData(), MainWindow::tr("IP Address"), 1);
  c.mask = s.Edit(n("edt").append("_mask").constData(), MainWindow::tr("Subnet mask"), 2);
  c.gateway = s.Edit(n("edt").append("_gw").constData(), MainWindow::tr("Gateway"), 3);
  c.dns = s.Edit(n("edt").append("_dns").constData(), MainWindow::tr("DNS"), 4);
  // Check sits just right of the IP field, at 230 + 300 + 10 = 540 and 110 wide. CMD is at 230 +
  // 300 + 125 = 655 and 60 wide, so they do not overlap.
  c.check = s.Button(checkBtn, MainWindow::tr("Check IP status"), kFieldX + kFieldW + 10, s.RowY(1), 110);
  c.ping = s.Button(cmdBtn, MainWindow::tr("CMD"), kFieldX + kFieldW + 125, s.RowY(1), 60);
  // The save button goes 4 pixels below row 5, at y 163, so it stays above the separator at y 188
  // in this 192-high section.
  c.save = s.Button(saveBtn, saveCaption, kFieldX, s.RowY(5) + 4, 180);
  return s.section();
}

// Version and run time are read-only. Name, timeout, auto restart and Mac discovery are editable,
// and one Save button writes them.
void AddSystemInfoSection(QWidget *page, QVBoxLayout *layout, settings::PageControls &c) {
  SectionBuilder s(page, layout, "pnl21", MainWindow::tr("System info"), 243);
  c.version = s.Edit("edt_version", MainWindow::tr("Version"), 0, true);
  auto *runTime = c.runTime = s.Edit("edt_runtime", MainWindow::tr("Run time"), 1, true);
  QFont bold = runTime->font();
  bold.setBold(true);
  runTime->setFont(bold);
  c.name = s.Edit("edt_name", MainWindow::tr("Device Name"), 2);
  c.receiveTimeout = s.Edit("edt_recv_timeout", MainWindow::tr("Receive data timeout"), 3);
  // The timeout field starts at "0" rather than empty before any box is read.
  c.receiveTimeout->setText(QStringLiteral("0"));
  // Index 0 is "never" and index n reads "n day(s)" for 1 to 7.
  c.autoRestart =
      s.List("cbb_restart", MainWindow::tr("Auto restart"), 4,
             {MainWindow::tr("never"), MainWindow::tr("1 day"), MainWindow::tr("2 days"), MainWindow::tr("3 days"),
              MainWindow::tr("4 days"), MainWindow::tr("5 days"), MainWindow::tr("6 days"), MainWindow::tr("7 days")},
             0);
  c.macDiscovery = s.List("cbb_mdns", MainWindow::tr("Mac Autodiscover"), 5,
                          {MainWindow::tr("Disabled"), MainWindow::tr("Enable")}, 0);
  // The note spans from the field column, 500 wide, on row 6 under the Mac discovery list it
  // refers to.
  auto *note = s.Label(MainWindow::tr("After this function is turned on, the "
                                      "virtual USB service will be turned off"),
                       6, kFieldX, 500);
  note->setObjectName(QStringLiteral("lbl2"));
  note->setStyleSheet(QStringLiteral("color: grey;"));
  // Save is placed 2 pixels below row 7 (y 211), inside the 243-high section.
  c.saveSystem = s.Button("btn2", MainWindow::tr("Save"), kFieldX, s.RowY(7) + 2, 100);
}

// The four interface lines are read-only. The computer's own address list sits to their right at x
// 545, past the field column that ends at 530.
void AddNetworkStatusSection(QWidget *page, QVBoxLayout *layout, settings::PageControls &c) {
  SectionBuilder s(page, layout, "pnl23", MainWindow::tr("Network status information"), 166);
  c.eth0Line = s.Edit("edt_eth0", MainWindow::tr("ETH0 information"), 0, true);
  c.eth1Line = s.Edit("edt_eth1", MainWindow::tr("ETH1 information"), 1, true);
  c.wlanLine = s.Edit("edt_wlan", MainWindow::tr("WLAN information"), 2, true);
  c.mobileLine = s.Edit("edt_4g", MainWindow::tr("4G information"), 3, true);
  s.Label(MainWindow::tr("IP list of computer:"), 0, 545, 150);
  auto *localAddresses = new QPlainTextEdit(s.section());
  localAddresses->setObjectName(QStringLiteral("mmo_local_info"));
  localAddresses->setReadOnly(true);
  localAddresses->setFrameShape(QFrame::NoFrame);
  localAddresses->setStyleSheet(QStringLiteral("background: transparent;"));
  // The list box is 100 high from row 1 (y 59), ending at 159 inside the 166-high section.
  localAddresses->setGeometry(545, s.RowY(1), 230, 100);
  c.localAddresses = localAddresses;
}

void AddUsbPrinterSection(QWidget *page, QVBoxLayout *layout, settings::PageControls &c) {
  SectionBuilder s(page, layout, "pnl24", MainWindow::tr("USB printer information"), 161);
  // USB lines are 540 wide, from 230 to 770, so a long printer description fits within the
  // 800-wide section.
  c.usbLines = {s.Edit("edt_usb0", MainWindow::tr("USB0 Port"), 0, true, 540),
                s.Edit("edt_usb1", MainWindow::tr("USB1 Port"), 1, true, 540),
                s.Edit("edt_usb2", MainWindow::tr("USB2 Port"), 2, true, 540),
                s.Edit("edt_usb3", MainWindow::tr("USB3 Port"), 3, true, 540)};
}

// The network list starts empty with nothing selected; a scan fills it. The address rows start at
// row 2 because the network name and password come first, which is why they are built here instead
// of through AddEthSection.
QWidget *AddWifiSection(QWidget *page, QVBoxLayout *layout, settings::PageControls &c) {
  SectionBuilder s(page, layout, "pnl_wlan_conf", MainWindow::tr("WIFI Configuration"), 248);
  c.networks = s.List("cbb_wlan_ap", MainWindow::tr("Select the WIFI name"), 0, {}, -1);
  c.networks->setMaxVisibleItems(20);
  c.scanWifi = s.Button("btn1", MainWindow::tr("Scan nearby WIFI"), kFieldX + kFieldW + 10, s.RowY(0), 130);
  c.password = s.Edit("edt_wlan_pwd", MainWindow::tr("Please enter WIFI password"), 1);
  c.restartWifi =
      s.Button("btn32", MainWindow::tr("Restart the WIFI connection"), kFieldX + kFieldW + 10, s.RowY(1), 180);
  // Restart starts hidden; the layout leaves its place on row 1 empty.
  c.restartWifi->hide();
  settings::AddressControls &w = c.wlan;
  w.mode = s.List("cbb_wlan_dhcp", MainWindow::tr("How to obtain an IP address"), 2, DhcpItems(), -1);
  w.ip = s.Edit("edt_wlan_ip", MainWindow::tr("IP Address"), 3);
  // As in the ETH sections, Check and CMD share the IP field's row, here row 3.
  w.check = s.Button("btn3311", MainWindow::tr("Check IP status"), kFieldX + kFieldW + 10, s.RowY(3), 110);
  w.ping = s.Button("btn42", MainWindow::tr("CMD"), kFieldX + kFieldW + 125, s.RowY(3), 60);
  w.mask = s.Edit("edt_wlan_mask", MainWindow::tr("Subnet mask"), 4);
  w.gateway = s.Edit("edt_wlan_gw", MainWindow::tr("Gateway"), 5);
  w.dns = s.Edit("edt_wlan_dns", MainWindow::tr("DNS"), 6);
  w.save = s.Button("btn2111", MainWindow::tr("Save WIFI parameters"), kFieldX, s.RowY(7) + 4, 180);
  return s.section();
}

void AddInstallSection(QWidget *page, QVBoxLayout *layout, settings::PageControls &c) {
  SectionBuilder s(page, layout, "pnl_install", MainWindow::tr("Install the printer"), 136);
  c.installPrinter = s.Button("btn3", MainWindow::tr("Open the printer installation wizard"), kFieldX, s.RowY(1), 260);
  // The install button is made 32 high, taller than the 24 set by Button.
  c.installPrinter->setFixedHeight(32);
}

}  // namespace

// The order matters: BuildPageScroll creates page, and BuildPageSections lays its sections into
// it. The scroll box gets stretch 1, so it takes all height left between the two 41-high bars.
void MainWindow::BuildLayout() {
  setObjectName(QStringLiteral("main"));
  setWindowTitle(tr("Print Server Config Tool"));
  // The flags give no maximize button, matching the fixed 925 × 653 size set at the end.
  setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowTitleHint);
  QFont base(QStringLiteral("Tahoma"));
  base.setPointSize(8);
  setFont(base);

  auto *central = new QWidget(this);
  central->setObjectName(QStringLiteral("client"));
  central->setStyleSheet(QStringLiteral("QWidget#client { background: white; }"));
  setCentralWidget(central);
  auto *column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(BuildHeader(central));
  column->addWidget(BuildPageScroll(central), 1);
  BuildPageSections();
  column->addWidget(BuildButtonBar(central));
  BuildStatusBar();
  setFixedSize(925, 653);
}

// The black bar at the top: the page buttons on the left, the picture on the
// right.
QWidget *MainWindow::BuildHeader(QWidget *central) {
  auto *header = new QWidget(central);
  header->setObjectName(QStringLiteral("pnl1"));
  header->setFixedHeight(41);
  header->setAutoFillBackground(true);
  header->setStyleSheet(QStringLiteral("QWidget#pnl1 { background: black; }"));
  // The strip is 33 + 4 × 100 = 433 wide: a 33-pixel left edge, then four 100-pixel page buttons.
  pageStrip_ = new QWidget(header);
  pageStrip_->setObjectName(QStringLiteral("pnl_top"));
  pageStrip_->setGeometry(0, 0, 33 + 4 * 100, 41);
  auto *leftEdge = new QWidget(pageStrip_);
  leftEdge->setObjectName(QStringLiteral("img11"));
  leftEdge->setGeometry(0, 0, 33, 41);
  const char *names[4] = {"pnl_sys", "pnl_eth", "pnl_wifi", "pnl_rst"};
  const QString captions[4] = {tr("System Info"), tr("ETH Config"), tr("WiFi Config"), tr("Install Printer")};
  auto *strip = new QHBoxLayout(pageStrip_);
  strip->setContentsMargins(0, 0, 0, 0);
  strip->setSpacing(0);
  // The fixed size keeps the strip's layout from resizing the edge, which the earlier geometry
  // alone would not prevent.
  leftEdge->setFixedSize(33, 41);
  strip->addWidget(leftEdge);
  for (int i = 0; i < 4; ++i) {
    auto *b = new ClickPanel(captions[i], pageStrip_);
    b->setObjectName(QString::fromLatin1(names[i]));
    b->setFixedSize(100, 41);
    b->setAlignment(Qt::AlignCenter);
    b->setCursor(Qt::PointingHandCursor);
    // Only the first button, System Info, starts active, matching activeButton_'s starting value
    // PageButton::System.
    b->SetActive(i == 0);
    strip->addWidget(b);
    // pageButtons_ keeps the order System, ETH, WiFi, Install. Index 2 is the WiFi button handed
    // to the page controls below.
    pageButtons_[size_t(i)] = b;
  }
  controls_.wifiPageButton = pageButtons_[2];
  strip->addStretch();
  auto *picture = new QLabel(header);
  picture->setObjectName(QStringLiteral("img1"));
  picture->setPixmap(HeaderPicture());
  picture->setCursor(Qt::PointingHandCursor);
  // The picture sits at x 925 − 157 = 768, outside any layout, flush with the right edge.
  picture->setGeometry(925 - 157, 0, 157, 41);
  return header;
}

// The scroll box and the empty 800-pixel page in it, centred in the window.
QScrollArea *MainWindow::BuildPageScroll(QWidget *central) {
  pageScroll = new QScrollArea(central);
  pageScroll->setObjectName(QStringLiteral("scrlbx_main"));
  pageScroll->setFrameShape(QFrame::NoFrame);
  pageScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  pageScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Not resizable, so the container keeps its own 925 × 1600 size and the vertical bar scrolls
  // across all 1600 pixels. Each arrow step moves 20.
  pageScroll->setWidgetResizable(false);
  pageScroll->verticalScrollBar()->setSingleStep(20);
  pageContainer_ = new QWidget();
  pageContainer_->setObjectName(QStringLiteral("page_container"));
  pageContainer_->setStyleSheet(QStringLiteral("QWidget#page_container { background: white; }"));
  // The page is 1600 high, while the sections built into it add up to 1355 (17 + 243 + 166 + 161 +
  // 192 + 192 + 248 + 136). The bottom stretch takes the rest.
  pageContainer_->resize(925, 1600);
  page = new QWidget(pageContainer_);
  page->setObjectName(QStringLiteral("pnl_main"));
  page->setGeometry(0, 0, 800, 1600);
  page->setStyleSheet(QStringLiteral("QWidget#pnl_main { background: rgb(255,255,227); }"));
  // Without this attribute a plain QWidget does not paint its style-sheet background.
  page->setAttribute(Qt::WA_StyledBackground, true);
  pageScroll->setWidget(pageContainer_);
  pageScroll->viewport()->setObjectName(QStringLiteral("scrlbx_viewport"));
  pageScroll->viewport()->setStyleSheet(QStringLiteral("QWidget#scrlbx_viewport { background: white; }"));
  // The viewport's events, wheel turns included, reach MainWindow::eventFilter before the scroll
  // box handles them.
  pageScroll->viewport()->installEventFilter(this);
  return pageScroll;
}

// The sections of the page, top to bottom.
void MainWindow::BuildPageSections() {
  // Sections have fixed sizes, so this layout only stacks them. Zero margins and spacing place
  // each one directly under the last.
  auto *sections = new QVBoxLayout(page);
  sections->setContentsMargins(0, 0, 0, 0);
  sections->setSpacing(0);
  // The builder is discarded at once, but its 17-high widget stays, owned by page and held by the
  // layout, as the top spacer.
  SectionBuilder(page, sections, "pnl22", QString(), 17);
  AddSystemInfoSection(page, sections, controls_);
  AddNetworkStatusSection(page, sections, controls_);
  AddUsbPrinterSection(page, sections, controls_);
  AddEthSection(page, sections, "pnl_eth_conf", tr("ETH0 Configuration"), "eth0", "btn33", "btn4", "btn21",
                tr("Save ETH0 parameters"), controls_.eth0);
  controls_.eth1Section = AddEthSection(page, sections, "pnl_eth1", tr("ETH1 Configuration"), "eth1", "btn331", "btn41",
                                        "btn211", tr("Save ETH1 parameters"), controls_.eth1);
  controls_.wlanSection = AddWifiSection(page, sections, controls_);
  AddInstallSection(page, sections, controls_);
  sections->addStretch(1);
  // Tab goes through each section as it reads, not in the order built above.
  for (QWidget *section : page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) util::SetReadingTabOrder(section);
}

// The black bar at the bottom with the connection and box buttons.
QWidget *MainWindow::BuildButtonBar(QWidget *central) {
  auto *buttonBar = new QWidget(central);
  buttonBar->setObjectName(QStringLiteral("pnl2"));
  buttonBar->setFixedHeight(41);
  buttonBar->setStyleSheet(QStringLiteral("QWidget#pnl2 { background: black; }"));
  buttonBar->setAttribute(Qt::WA_StyledBackground, true);
  auto *bar = new QHBoxLayout(buttonBar);
  bar->setContentsMargins(12, 7, 12, 7);
  bar->setSpacing(10);
  // Each entry binds a reference to a control pointer in controls_, so the loop stores every new
  // button there. QT_TR_NOOP only marks the captions; tr translates them when the buttons are
  // made.
  const struct {
    const char *name;
    const char *caption;
    bool visible;
    QPushButton *&button;
  } buttons[] = {{"btn_connect", QT_TR_NOOP("Connect..."), true, controls_.connect},
                 {"btn_refresh", QT_TR_NOOP("Refresh"), true, controls_.refresh},
                 {"btn5", QT_TR_NOOP("Update"), false, controls_.update},
                 {"btn7", QT_TR_NOOP("Advanced"), false, controls_.advanced},
                 {"btn6", QT_TR_NOOP("Reboot device"), true, controls_.reboot},
                 {"btn_fleet", QT_TR_NOOP("All boxes..."), true, controls_.fleet}};
  // Update and Advanced are built hidden, so the bar shows four buttons at start.
  for (const auto &b : buttons) {
    auto *w = new QPushButton(tr(b.caption), buttonBar);
    w->setObjectName(QString::fromLatin1(b.name));
    w->setMinimumWidth(100);
    w->setVisible(b.visible);
    bar->addWidget(w);
    b.button = w;
  }
  bar->addStretch();
  return buttonBar;
}

// The status bar's four panels: USB state, target, link kind, scroll position.
void MainWindow::BuildStatusBar() {
  auto *stat = new QStatusBar(this);
  stat->setObjectName(QStringLiteral("stat_info"));
  stat->setSizeGripEnabled(false);
  // Panel widths by index: USB state 50, target 150 (wide enough for an address or serial number),
  // link kind 50 and scroll position 50. panels_ keeps this same index order.
  const int widths[4] = {50, 150, 50, 50};
  // Each panel says in its tool tip what it shows (the last one is a bare number).
  const QString tips[4] = {tr("USB connection of a print server"), tr("The print server's address or serial number"),
                           tr("How the tool reaches the print server"), tr("Scroll position of the page")};
  for (int i = 0; i < 4; ++i) {
    auto *p = new QLabel(stat);
    p->setObjectName(QStringLiteral("stat_info_panel%1").arg(i));
    p->setFixedWidth(widths[i]);
    p->setFrameShape(QFrame::StyledPanel);
    p->setIndent(3);  // the text clear of the panel's border
    p->setToolTip(tips[i]);
    stat->addWidget(p);
    panels_[size_t(i)] = p;
  }
  setStatusBar(stat);
}

}  // namespace app
