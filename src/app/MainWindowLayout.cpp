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
#include "util/TabOrder.h"

namespace app {
namespace {

constexpr int kLabelX = 40;
constexpr int kFieldX = 230;
constexpr int kFieldW = 300;
constexpr int kRowH = 25;
constexpr int kFirstRowY = 34;

QStringList DhcpItems() {
  return {MainWindow::tr("Set the IP address manually (recommended)"),
          MainWindow::tr("DHCP automatically assigns addresses")};
}

// Places the controls of one section in rows, the way the page reads.
class SectionBuilder {
public:
  SectionBuilder(QWidget *page, QVBoxLayout *layout, const char *name,
                 const QString &title, int height)
      : section_(new QWidget(page)) {
    section_->setObjectName(QString::fromLatin1(name));
    section_->setFixedSize(800, height);
    layout->addWidget(section_);
    if (!title.isEmpty()) {
      auto *t = new QLabel(title, section_);
      t->setObjectName(QString::fromLatin1(name) + QStringLiteral("_title"));
      t->setGeometry(20, 6, 400, 22);
      t->setStyleSheet(
          QStringLiteral("color: purple; font-weight: bold; font-size: 10pt;"));
      auto *line = new QFrame(section_);
      line->setFrameShape(QFrame::HLine);
      line->setGeometry(20, height - 4, 760, 2);
      line->setStyleSheet(QStringLiteral("color: #b0b0a0;"));
    }
  }

  QWidget *section() const { return section_; }
  int RowY(int row) const { return kFirstRowY + row * kRowH; }

  QLabel *Label(const QString &caption, int row, int x = kLabelX,
                int w = kFieldX - kLabelX - 10) {
    auto *l = new QLabel(caption, section_);
    l->setGeometry(x, RowY(row), w, 22);
    return l;
  }

  QLineEdit *Edit(const char *name, const QString &caption, int row,
                  bool readOnly = false, int w = kFieldW) {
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

  QComboBox *List(const char *name, const QString &caption, int row,
                  const QStringList &items, int selected) {
    QLabel *label = Label(caption, row);
    auto *c = new QComboBox(section_);
    label->setBuddy(c);
    c->setObjectName(QString::fromLatin1(name));
    c->setGeometry(kFieldX, RowY(row), kFieldW, 22);
    c->addItems(items);
    c->setCurrentIndex(selected);
    return c;
  }

  QPushButton *Button(const char *name, const QString &caption, int x, int y,
                      int w = 130) {
    auto *b = new QPushButton(caption, section_);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(x, y, w, 24);
    return b;
  }

private:
  QWidget *section_;
};

QPixmap HeaderPicture() {
  QPixmap pm(157, 41);
  pm.fill(Qt::black);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(255, 128, 64), 2));
  p.drawRoundedRect(QRectF(10, 9, 30, 22), 3, 3);
  for (int i = 0; i < 4; ++i)
    p.fillRect(QRectF(14 + i * 6.5, 25, 4, 3), QColor(255, 128, 64));
  p.setPen(Qt::white);
  QFont f = p.font();
  f.setBold(true);
  f.setPixelSize(13);
  p.setFont(f);
  p.drawText(QRect(48, 0, 109, 41), Qt::AlignVCenter | Qt::AlignLeft,
             MainWindow::tr("Print Server"));
  return pm;
}

void AddEthSection(QWidget *page, QVBoxLayout *layout, const char *panel,
                   const QString &title, const char *eth, const char *checkBtn,
                   const char *cmdBtn, const char *saveBtn,
                   const QString &saveCaption) {
  SectionBuilder s(page, layout, panel, title, 192);
  const auto n = [eth](const char *field) {
    return QStringLiteral("%1_%2")
        .arg(QString::fromLatin1(field), QString::fromLatin1(eth))
        .toLatin1();
  };
  s.List(n("cbb").append("_dhcp").constData(),
         MainWindow::tr("How to obtain an IP address"), 0, DhcpItems(), 0);
  s.Edit(n("edt").append("_ip").constData(), MainWindow::tr("IP Address"), 1);
  s.Edit(n("edt").append("_mask").constData(), MainWindow::tr("Subnet mask"),
         2);
  s.Edit(n("edt").append("_gw").constData(), MainWindow::tr("Gateway"), 3);
  s.Edit(n("edt").append("_dns").constData(), MainWindow::tr("DNS"), 4);
  s.Button(checkBtn, MainWindow::tr("Check IP status"), kFieldX + kFieldW + 10,
           s.RowY(1), 110);
  s.Button(cmdBtn, MainWindow::tr("CMD"), kFieldX + kFieldW + 125, s.RowY(1),
           60);
  s.Button(saveBtn, saveCaption, kFieldX, s.RowY(5) + 4, 180);
}

} // namespace

void MainWindow::BuildLayout() {
  setObjectName(QStringLiteral("main"));
  setWindowTitle(tr("Print Server Config Tool"));
  setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint |
                 Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowTitleHint);
  QFont base(QStringLiteral("Tahoma"));
  base.setPointSize(8);
  setFont(base);

  auto *central = new QWidget(this);
  central->setObjectName(QStringLiteral("client"));
  central->setStyleSheet(
      QStringLiteral("QWidget#client { background: white; }"));
  setCentralWidget(central);
  auto *column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // Header bar with the page buttons and the picture.
  auto *pnl1 = new QWidget(central);
  pnl1->setObjectName(QStringLiteral("pnl1"));
  pnl1->setFixedHeight(41);
  pnl1->setAutoFillBackground(true);
  pnl1->setStyleSheet(QStringLiteral("QWidget#pnl1 { background: black; }"));
  column->addWidget(pnl1);
  pnl_top_ = new QWidget(pnl1);
  pnl_top_->setObjectName(QStringLiteral("pnl_top"));
  pnl_top_->setGeometry(0, 0, 33 + 4 * 100, 41);
  auto *img11 = new QWidget(pnl_top_);
  img11->setObjectName(QStringLiteral("img11"));
  img11->setGeometry(0, 0, 33, 41);
  const char *names[4] = {"pnl_sys", "pnl_eth", "pnl_wifi", "pnl_rst"};
  const QString captions[4] = {tr("System Info"), tr("ETH Config"),
                               tr("WiFi Config"), tr("Install Printer")};
  auto *strip = new QHBoxLayout(pnl_top_);
  strip->setContentsMargins(0, 0, 0, 0);
  strip->setSpacing(0);
  img11->setFixedSize(33, 41);
  strip->addWidget(img11);
  for (int i = 0; i < 4; ++i) {
    auto *b = new ClickPanel(captions[i], pnl_top_);
    b->setObjectName(QString::fromLatin1(names[i]));
    b->setFixedSize(100, 41);
    b->setAlignment(Qt::AlignCenter);
    b->setCursor(Qt::PointingHandCursor);
    b->SetActive(i == 0);
    strip->addWidget(b);
    pageButtons_[size_t(i)] = b;
  }
  strip->addStretch();
  auto *img1 = new QLabel(pnl1);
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
  pageContainer_->setStyleSheet(
      QStringLiteral("QWidget#page_container { background: white; }"));
  pageContainer_->resize(925, 1600);
  pnl_main = new QWidget(pageContainer_);
  pnl_main->setObjectName(QStringLiteral("pnl_main"));
  pnl_main->setGeometry(0, 0, 800, 1600);
  pnl_main->setStyleSheet(
      QStringLiteral("QWidget#pnl_main { background: rgb(255,255,227); }"));
  pnl_main->setAttribute(Qt::WA_StyledBackground, true);
  scrlbx_main->setWidget(pageContainer_);
  scrlbx_main->viewport()->setObjectName(QStringLiteral("scrlbx_viewport"));
  scrlbx_main->viewport()->setStyleSheet(
      QStringLiteral("QWidget#scrlbx_viewport { background: white; }"));
  scrlbx_main->viewport()->installEventFilter(this);

  auto *page = new QVBoxLayout(pnl_main);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);

  SectionBuilder(pnl_main, page, "pnl22", QString(), 17);

  {
    SectionBuilder s(pnl_main, page, "pnl21", tr("System info"), 243);
    s.Edit("edt_version", tr("Version"), 0, true);
    auto *rt = s.Edit("edt_runtime", tr("Run time"), 1, true);
    QFont bold = rt->font();
    bold.setBold(true);
    rt->setFont(bold);
    s.Edit("edt_name", tr("Device Name"), 2);
    s.Edit("edt_recv_timeout", tr("Receive data timeout"), 3)
        ->setText(QStringLiteral("0"));
    s.List("cbb_restart", tr("Auto restart"), 4,
           {tr("never"), tr("1 day"), tr("2 days"), tr("3 days"), tr("4 days"),
            tr("5 days"), tr("6 days"), tr("7 days")},
           0);
    s.List("cbb_mdns", tr("Mac Autodiscover"), 5,
           {tr("Disabled"), tr("Enable")}, 0);
    auto *note = s.Label(tr("After this function is turned on, the virtual USB "
                            "service will be turned off"),
                         6, kFieldX, 500);
    note->setObjectName(QStringLiteral("lbl2"));
    note->setStyleSheet(QStringLiteral("color: grey;"));
    s.Button("btn2", tr("Save"), kFieldX, s.RowY(7) + 2, 100);
  }
  {
    SectionBuilder s(pnl_main, page, "pnl23", tr("Network status information"),
                     166);
    s.Edit("edt_eth0", tr("ETH0 information"), 0, true);
    s.Edit("edt_eth1", tr("ETH1 information"), 1, true);
    s.Edit("edt_wlan", tr("WLAN information"), 2, true);
    s.Edit("edt_4g", tr("4G information"), 3, true);
    s.Label(tr("IP list of computer:"), 0, 545, 150);
    auto *memo = new QPlainTextEdit(s.section());
    memo->setObjectName(QStringLiteral("mmo_local_info"));
    memo->setReadOnly(true);
    memo->setFrameShape(QFrame::NoFrame);
    memo->setStyleSheet(QStringLiteral("background: transparent;"));
    memo->setGeometry(545, s.RowY(1), 230, 100);
  }
  {
    SectionBuilder s(pnl_main, page, "pnl24", tr("USB printer information"),
                     136);
    s.Edit("edt_usb1", tr("USB1 Port"), 0, true, 540);
    s.Edit("edt_usb2", tr("USB2 Port"), 1, true, 540);
    s.Edit("edt_usb3", tr("USB3 Port"), 2, true, 540);
  }
  AddEthSection(pnl_main, page, "pnl_eth_conf", tr("ETH0 Configuration"),
                "eth0", "btn33", "btn4", "btn21", tr("Save ETH0 parameters"));
  AddEthSection(pnl_main, page, "pnl_eth1", tr("ETH1 Configuration"), "eth1",
                "btn331", "btn41", "btn211", tr("Save ETH1 parameters"));
  {
    SectionBuilder s(pnl_main, page, "pnl_wlan_conf", tr("WIFI Configuration"),
                     248);
    auto *ap = s.List("cbb_wlan_ap", tr("Select the WIFI name"), 0, {}, -1);
    ap->setMaxVisibleItems(20);
    s.Button("btn1", tr("Scan nearby WIFI"), kFieldX + kFieldW + 10, s.RowY(0),
             130);
    s.Edit("edt_wlan_pwd", tr("Please enter WIFI password"), 1);
    s.Button("btn32", tr("Restart the WIFI connection"), kFieldX + kFieldW + 10,
             s.RowY(1), 180)
        ->hide();
    s.List("cbb_wlan_dhcp", tr("How to obtain an IP address"), 2, DhcpItems(),
           -1);
    s.Edit("edt_wlan_ip", tr("IP Address"), 3);
    s.Button("btn3311", tr("Check IP status"), kFieldX + kFieldW + 10,
             s.RowY(3), 110);
    s.Button("btn42", tr("CMD"), kFieldX + kFieldW + 125, s.RowY(3), 60);
    s.Edit("edt_wlan_mask", tr("Subnet mask"), 4);
    s.Edit("edt_wlan_gw", tr("Gateway"), 5);
    s.Edit("edt_wlan_dns", tr("DNS"), 6);
    s.Button("btn2111", tr("Save WIFI parameters"), kFieldX, s.RowY(7) + 4,
             180);
  }
  {
    SectionBuilder s(pnl_main, page, "pnl_install", tr("Install the printer"),
                     136);
    s.Button("btn3", tr("Open the printer installation wizard"), kFieldX,
             s.RowY(1), 260)
        ->setFixedHeight(32);
  }
  page->addStretch(1);
  // Tab goes through each section as it reads, not in the order built above.
  for (QWidget *section :
       pnl_main->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
    util::SetReadingTabOrder(section);

  // Bottom bar.
  auto *pnl2 = new QWidget(central);
  pnl2->setObjectName(QStringLiteral("pnl2"));
  pnl2->setFixedHeight(41);
  pnl2->setStyleSheet(QStringLiteral("QWidget#pnl2 { background: black; }"));
  pnl2->setAttribute(Qt::WA_StyledBackground, true);
  column->addWidget(pnl2);
  auto *bar = new QHBoxLayout(pnl2);
  bar->setContentsMargins(12, 7, 12, 7);
  bar->setSpacing(10);
  const struct {
    const char *name;
    const char *caption;
    bool visible;
  } buttons[] = {{"btn_connect", QT_TR_NOOP("Connect..."), true},
                 {"btn_refresh", QT_TR_NOOP("Refresh"), true},
                 {"btn5", QT_TR_NOOP("Update"), false},
                 {"btn7", QT_TR_NOOP("Advanced"), false},
                 {"btn6", QT_TR_NOOP("Reboot device"), true},
                 {"btn_fleet", QT_TR_NOOP("All boxes..."), true}};
  for (const auto &b : buttons) {
    auto *w = new QPushButton(tr(b.caption), pnl2);
    w->setObjectName(QString::fromLatin1(b.name));
    w->setMinimumWidth(100);
    w->setVisible(b.visible);
    bar->addWidget(w);
  }
  bar->addStretch();

  // Status bar with its four panels.
  auto *stat = new QStatusBar(this);
  stat->setObjectName(QStringLiteral("stat_info"));
  stat->setSizeGripEnabled(false);
  const int widths[4] = {50, 150, 50, 50};
  for (int i = 0; i < 4; ++i) {
    auto *p = new QLabel(stat);
    p->setObjectName(QStringLiteral("stat_info_panel%1").arg(i));
    p->setFixedWidth(widths[i]);
    p->setFrameShape(QFrame::StyledPanel);
    stat->addWidget(p);
    panels_[size_t(i)] = p;
  }
  setStatusBar(stat);

  setFixedSize(925, 653);
}

} // namespace app
