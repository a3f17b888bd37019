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

namespace app {
namespace {

constexpr int kLabelX = 40;
constexpr int kFieldX = 230;
constexpr int kFieldW = 300;
constexpr int kRowH = 25;
constexpr int kFirstRowY = 34;

const QStringList kDhcpItems = {QStringLiteral("Set the IP address manually (recommended)"),
                                QStringLiteral("DHCP automatically assigns addresses")};

// Places the controls of one section in rows, the way the page reads.
class SectionBuilder {
 public:
  SectionBuilder(QWidget* page, QVBoxLayout* layout, const char* name, const QString& title, int height)
      : section_(new QWidget(page)) {
    section_->setObjectName(QString::fromLatin1(name));
    section_->setFixedSize(800, height);
    layout->addWidget(section_);
    if (!title.isEmpty()) {
      auto* t = new QLabel(title, section_);
      t->setObjectName(QString::fromLatin1(name) + QStringLiteral("_title"));
      t->setGeometry(20, 6, 400, 22);
      t->setStyleSheet(QStringLiteral("color: purple; font-weight: bold; font-size: 10pt;"));
      auto* line = new QFrame(section_);
      line->setFrameShape(QFrame::HLine);
      line->setGeometry(20, height - 4, 760, 2);
      line->setStyleSheet(QStringLiteral("color: #b0b0a0;"));
    }
  }

  QWidget* section() const { return section_; }
  int RowY(int row) const { return kFirstRowY + row * kRowH; }

  QLabel* Label(const QString& caption, int row, int x = kLabelX, int w = kFieldX - kLabelX - 10) {
    auto* l = new QLabel(caption, section_);
    l->setGeometry(x, RowY(row), w, 22);
    return l;
  }

  QLineEdit* Edit(const char* name, const QString& caption, int row, bool readOnly = false, int w = kFieldW) {
    Label(caption, row);
    auto* e = new QLineEdit(section_);
    e->setObjectName(QString::fromLatin1(name));
    e->setGeometry(kFieldX, RowY(row), w, 22);
    if (readOnly) {
      e->setReadOnly(true);
      e->setFrame(false);
      e->setStyleSheet(QStringLiteral("background: transparent;"));
    }
    return e;
  }

  QComboBox* List(const char* name, const QString& caption, int row, const QStringList& items, int selected) {
    Label(caption, row);
    auto* c = new QComboBox(section_);
    c->setObjectName(QString::fromLatin1(name));
    c->setGeometry(kFieldX, RowY(row), kFieldW, 22);
    c->addItems(items);
    c->setCurrentIndex(selected);
    return c;
  }

  QPushButton* Button(const char* name, const QString& caption, int x, int y, int w = 130) {
    auto* b = new QPushButton(caption, section_);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(x, y, w, 24);
    return b;
  }

 private:
  QWidget* section_;
};

QPixmap HeaderPicture() {
  QPixmap pm(157, 41);
  pm.fill(Qt::black);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(255, 128, 64), 2));
  p.drawRoundedRect(QRectF(10, 9, 30, 22), 3, 3);
  for (int i = 0; i < 4; ++i) p.fillRect(QRectF(14 + i * 6.5, 25, 4, 3), QColor(255, 128, 64));
  p.setPen(Qt::white);
  QFont f = p.font();
  f.setBold(true);
  f.setPixelSize(13);
  p.setFont(f);
  p.drawText(QRect(48, 0, 109, 41), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Print Server"));
  return pm;
}

void AddEthSection(QWidget* page, QVBoxLayout* layout, const char* panel, const QString& title, const char* eth,
                   const char* checkBtn, const char* cmdBtn, const char* saveBtn, const QString& saveCaption) {
  SectionBuilder s(page, layout, panel, title, 192);
  const auto n = [eth](const char* field) { return QStringLiteral("%1_%2").arg(QString::fromLatin1(field), QString::fromLatin1(eth)).toLatin1(); };
  s.List(n("cbb").append("_dhcp").constData(), QStringLiteral("How to obtain an IP address"), 0, kDhcpItems, 0);
  s.Edit(n("edt").append("_ip").constData(), QStringLiteral("IP Address"), 1);
  s.Edit(n("edt").append("_mask").constData(), QStringLiteral("Subnet mask"), 2);
  s.Edit(n("edt").append("_gw").constData(), QStringLiteral("Gateway"), 3);
  s.Edit(n("edt").append("_dns").constData(), QStringLiteral("DNS"), 4);
  s.Button(checkBtn, QStringLiteral("Check IP status"), kFieldX + kFieldW + 10, s.RowY(1), 110);
  s.Button(cmdBtn, QStringLiteral("CMD"), kFieldX + kFieldW + 125, s.RowY(1), 60);
  s.Button(saveBtn, saveCaption, kFieldX, s.RowY(5) + 4, 180);
}

}  // namespace

void Tmain::BuildLayout() {
  setObjectName(QStringLiteral("main"));
  setWindowTitle(QStringLiteral("Print Server Config Tool"));
  setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowTitleHint);
  QFont base(QStringLiteral("Tahoma"));
  base.setPointSize(8);
  setFont(base);

  auto* central = new QWidget(this);
  central->setObjectName(QStringLiteral("client"));
  central->setStyleSheet(QStringLiteral("QWidget#client { background: white; }"));
  setCentralWidget(central);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // Header bar with the page buttons and the picture.
  auto* pnl1 = new QWidget(central);
  pnl1->setObjectName(QStringLiteral("pnl1"));
  pnl1->setFixedHeight(41);
  pnl1->setAutoFillBackground(true);
  pnl1->setStyleSheet(QStringLiteral("QWidget#pnl1 { background: black; }"));
  column->addWidget(pnl1);
  pnl_top_ = new QWidget(pnl1);
  pnl_top_->setObjectName(QStringLiteral("pnl_top"));
  pnl_top_->setGeometry(0, 0, 33 + 4 * 100, 41);
  auto* img11 = new QWidget(pnl_top_);
  img11->setObjectName(QStringLiteral("img11"));
  img11->setGeometry(0, 0, 33, 41);
  const char* names[4] = {"pnl_sys", "pnl_eth", "pnl_wifi", "pnl_rst"};
  const QString captions[4] = {QStringLiteral("System Info"), QStringLiteral("ETH Config"), QStringLiteral("WiFi Config"),
                               QStringLiteral("Install Printer")};
  auto* strip = new QHBoxLayout(pnl_top_);
  strip->setContentsMargins(0, 0, 0, 0);
  strip->setSpacing(0);
  img11->setFixedSize(33, 41);
  strip->addWidget(img11);
  for (int i = 0; i < 4; ++i) {
    auto* b = new ClickPanel(captions[i], pnl_top_);
    b->setObjectName(QString::fromLatin1(names[i]));
    b->setFixedSize(100, 41);
    b->setAlignment(Qt::AlignCenter);
    b->setCursor(Qt::PointingHandCursor);
    b->SetActive(i == 0);
    strip->addWidget(b);
    pageButtons_[size_t(i)] = b;
  }
  strip->addStretch();
  auto* img1 = new QLabel(pnl1);
  img1->setObjectName(QStringLiteral("img1"));
  img1->setPixmap(HeaderPicture());
  img1->setCursor(Qt::PointingHandCursor);
  img1->setGeometry(925 - 157, 0, 157, 41);

  // The long page in its scroll box.
  scrlbx_main = new QScrollArea(central);
  scrlbx_main->setObjectName(QStringLiteral("scrlbx_main"));
  scrlbx_main->setFrameShape(QFrame::NoFrame);
  scrlbx_main->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scrlbx_main->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scrlbx_main->setWidgetResizable(false);
  scrlbx_main->verticalScrollBar()->setSingleStep(20);
  column->addWidget(scrlbx_main, 1);
  pageContainer_ = new QWidget();
  pageContainer_->setObjectName(QStringLiteral("page_container"));
  pageContainer_->setStyleSheet(QStringLiteral("QWidget#page_container { background: white; }"));
  pageContainer_->resize(925, 1600);
  pnl_main = new QWidget(pageContainer_);
  pnl_main->setObjectName(QStringLiteral("pnl_main"));
  pnl_main->setGeometry(0, 0, 800, 1600);
  pnl_main->setStyleSheet(QStringLiteral("QWidget#pnl_main { background: rgb(255,255,227); }"));
  pnl_main->setAttribute(Qt::WA_StyledBackground, true);
  scrlbx_main->setWidget(pageContainer_);
  scrlbx_main->viewport()->setObjectName(QStringLiteral("scrlbx_viewport"));
  scrlbx_main->viewport()->setStyleSheet(QStringLiteral("QWidget#scrlbx_viewport { background: white; }"));
  scrlbx_main->viewport()->installEventFilter(this);

  auto* page = new QVBoxLayout(pnl_main);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);

  SectionBuilder(pnl_main, page, "pnl22", QString(), 17);

  {
    SectionBuilder s(pnl_main, page, "pnl21", QStringLiteral("System info"), 243);
    s.Edit("edt_version", QStringLiteral("Version"), 0, true);
    auto* rt = s.Edit("edt_runtime", QStringLiteral("Run time"), 1, true);
    QFont bold = rt->font();
    bold.setBold(true);
    rt->setFont(bold);
    s.Edit("edt_name", QStringLiteral("Device Name"), 2);
    s.Edit("edt_recv_timeout", QStringLiteral("Receive data timeout"), 3)->setText(QStringLiteral("0"));
    s.List("cbb_restart", QStringLiteral("Auto restart"), 4,
           {QStringLiteral("never"), QStringLiteral("1 day"), QStringLiteral("2 days"), QStringLiteral("3 days"),
            QStringLiteral("4 days"), QStringLiteral("5 days"), QStringLiteral("6 days"), QStringLiteral("7 days")},
           0);
    s.List("cbb_mdns", QStringLiteral("Mac Autodiscover"), 5, {QStringLiteral("Disabled"), QStringLiteral("Enable")}, 0);
    auto* note = s.Label(QStringLiteral("After this function is turned on, the virtual USB service will be turned off"), 6,
                         kFieldX, 500);
    note->setObjectName(QStringLiteral("lbl2"));
    note->setStyleSheet(QStringLiteral("color: grey;"));
    s.Button("btn2", QStringLiteral("Save"), kFieldX, s.RowY(7) + 2, 100);
  }
  {
    SectionBuilder s(pnl_main, page, "pnl23", QStringLiteral("Network status information"), 166);
    s.Edit("edt_eth0", QStringLiteral("ETH0 information"), 0, true);
    s.Edit("edt_eth1", QStringLiteral("ETH1 information"), 1, true);
    s.Edit("edt_wlan", QStringLiteral("WLAN information"), 2, true);
    s.Edit("edt_4g", QStringLiteral("4G information"), 3, true);
    s.Label(QStringLiteral("IP list of computer:"), 0, 545, 150);
    auto* memo = new QPlainTextEdit(s.section());
    memo->setObjectName(QStringLiteral("mmo_local_info"));
    memo->setReadOnly(true);
    memo->setFrameShape(QFrame::NoFrame);
    memo->setStyleSheet(QStringLiteral("background: transparent;"));
    memo->setGeometry(545, s.RowY(1), 230, 100);
  }
  {
    SectionBuilder s(pnl_main, page, "pnl24", QStringLiteral("USB printer information"), 136);
    s.Edit("edt_usb1", QStringLiteral("USB1 Port"), 0, true, 540);
    s.Edit("edt_usb2", QStringLiteral("USB2 Port"), 1, true, 540);
    s.Edit("edt_usb3", QStringLiteral("USB3 Port"), 2, true, 540);
  }
  AddEthSection(pnl_main, page, "pnl_eth_conf", QStringLiteral("ETH0 Configuration"), "eth0", "btn33", "btn4", "btn21",
                QStringLiteral("Save ETH0 parameters"));
  AddEthSection(pnl_main, page, "pnl_eth1", QStringLiteral("ETH1 Configuration"), "eth1", "btn331", "btn41", "btn211",
                QStringLiteral("Save ETH1 parameters"));
  {
    SectionBuilder s(pnl_main, page, "pnl_wlan_conf", QStringLiteral("WIFI Configuration"), 248);
    auto* ap = s.List("cbb_wlan_ap", QStringLiteral("Select the WIFI name"), 0, {}, -1);
    ap->setMaxVisibleItems(20);
    s.Button("btn1", QStringLiteral("Scan nearby WIFI"), kFieldX + kFieldW + 10, s.RowY(0), 130);
    s.Edit("edt_wlan_pwd", QStringLiteral("Please enter WIFI password"), 1);
    s.Button("btn32", QStringLiteral("Restart the WIFI connection"), kFieldX + kFieldW + 10, s.RowY(1), 180)->hide();
    s.List("cbb_wlan_dhcp", QStringLiteral("How to obtain an IP address"), 2, kDhcpItems, -1);
    s.Edit("edt_wlan_ip", QStringLiteral("IP Address"), 3);
    s.Button("btn3311", QStringLiteral("Check IP status"), kFieldX + kFieldW + 10, s.RowY(3), 110);
    s.Button("btn42", QStringLiteral("CMD"), kFieldX + kFieldW + 125, s.RowY(3), 60);
    s.Edit("edt_wlan_mask", QStringLiteral("Subnet mask"), 4);
    s.Edit("edt_wlan_gw", QStringLiteral("Gateway"), 5);
    s.Edit("edt_wlan_dns", QStringLiteral("DNS"), 6);
    s.Button("btn2111", QStringLiteral("Save WIFI parameters"), kFieldX, s.RowY(7) + 4, 180);
  }
  {
    SectionBuilder s(pnl_main, page, "pnl_install", QStringLiteral("Install the printer"), 136);
    s.Button("btn3", QStringLiteral("Open the printer installation wizard"), kFieldX, s.RowY(1), 260)->setFixedHeight(32);
  }
  page->addStretch(1);

  // Bottom bar.
  auto* pnl2 = new QWidget(central);
  pnl2->setObjectName(QStringLiteral("pnl2"));
  pnl2->setFixedHeight(41);
  pnl2->setStyleSheet(QStringLiteral("QWidget#pnl2 { background: black; }"));
  pnl2->setAttribute(Qt::WA_StyledBackground, true);
  column->addWidget(pnl2);
  auto* bar = new QHBoxLayout(pnl2);
  bar->setContentsMargins(12, 7, 12, 7);
  bar->setSpacing(10);
  const struct {
    const char* name;
    const char* caption;
    bool visible;
  } buttons[] = {{"btn_connect", "Connect...", true}, {"btn_refresh", "Refresh", true},
                 {"btn5", "Update", false},          {"btn7", "Advanced", false},
                 {"btn6", "Reboot device", true}};
  for (const auto& b : buttons) {
    auto* w = new QPushButton(QString::fromLatin1(b.caption), pnl2);
    w->setObjectName(QString::fromLatin1(b.name));
    w->setMinimumWidth(100);
    w->setVisible(b.visible);
    bar->addWidget(w);
  }
  bar->addStretch();

  // Status bar with its four panels.
  auto* stat = new QStatusBar(this);
  stat->setObjectName(QStringLiteral("stat_info"));
  stat->setSizeGripEnabled(false);
  const int widths[4] = {50, 150, 50, 50};
  for (int i = 0; i < 4; ++i) {
    auto* p = new QLabel(stat);
    p->setObjectName(QStringLiteral("stat_info_panel%1").arg(i));
    p->setFixedWidth(widths[i]);
    p->setFrameShape(QFrame::StyledPanel);
    stat->addWidget(p);
    panels_[size_t(i)] = p;
  }
  setStatusBar(stat);

  // Boxes heard on the discovery port: a hidden table on the window.
  DeviceList = new QTreeWidget(central);
  DeviceList->setObjectName(QStringLiteral("DeviceList"));
  DeviceList->setColumnCount(2);
  DeviceList->hide();

  setFixedSize(925, 653);
}

}  // namespace app
