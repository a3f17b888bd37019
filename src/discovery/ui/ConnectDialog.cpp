#include "discovery/ui/ConnectDialog.h"

#include <QHBoxLayout>
#include <QShortcut>
#include <QStandardItemModel>
#include <QTabBar>
#include <QVBoxLayout>

#include "discovery/BoxDirectory.h"
#include "discovery/ui/Illustration.h"
#include "util/DialogPlacement.h"
#include "util/MsgDlg.h"
#include "util/SafeSlot.h"

namespace discovery {
namespace {

QLabel *PictureLabel(QWidget *parent, const char *name, Picture which) {
  auto *l = new QLabel(parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setPixmap(DrawIllustration(which, 360, 120));
  l->setAlignment(Qt::AlignCenter);
  return l;
}

QHBoxLayout *ButtonRow(QDialog *d, QPushButton *&ok, QPushButton *&close) {
  auto *row = new QHBoxLayout();
  row->addStretch();
  ok = new QPushButton(ConnectDialog::tr("OK(&O)"), d);
  ok->setObjectName(QStringLiteral("btn_ok"));
  ok->setDefault(true);
  ok->setAutoDefault(true);
  close = new QPushButton(ConnectDialog::tr("Close(&C)"), d);
  close->setObjectName(QStringLiteral("btn2"));
  close->setAutoDefault(true); // Enter on a focused Close closes
  row->addWidget(ok);
  row->addWidget(close);
  QObject::connect(close, &QPushButton::clicked, d, &QDialog::reject);
  return row;
}

} // namespace

ConnectDialog::ConnectDialog(QWidget *owner, std::function<bool()> usbPresent,
                             const BoxDirectory *boxes)
    : QDialog(owner, util::FixedDialogFlags()),
      usbPresent_(std::move(usbPresent)), boxes_(boxes) {
  setObjectName(QStringLiteral("connect_type_form"));
  setWindowTitle(tr("Please choose a connection method"));
  auto *column = new QVBoxLayout(this);

  pgc1 = new QTabWidget(this);
  pgc1->setObjectName(QStringLiteral("pgc1"));
  pgc1->setDocumentMode(true);
  pgc1->setStyleSheet(QStringLiteral(
      "QTabBar::tab { padding: 6px 14px; border: 1px solid #999; margin-right: "
      "4px; background: #eee; }"
      "QTabBar::tab:selected { background: rgb(255,128,64); color: black; }"));
  column->addWidget(pgc1);

  ts1 = new QWidget();
  ts1->setObjectName(QStringLiteral("ts1"));
  {
    auto *l = new QVBoxLayout(ts1);
    l->addWidget(PictureLabel(ts1, "img1", Picture::Usb));
    lbl_usb_state = new QLabel(tr("The print server is not connect"), ts1);
    lbl_usb_state->setObjectName(QStringLiteral("lbl_usb_state"));
    lbl_usb_state->setStyleSheet(
        QStringLiteral("font-weight: bold; color: grey;"));
    l->addWidget(lbl_usb_state);
    // Line breaks as the label shows them; a carriage return alone would be
    // drawn as a blank here.
    lbl_usb_memo = new QLabel(tr("Please connect the power cord of the product "
                                 "to \nthis computer and use the "
                                 "computer to \nsupply power"),
                              ts1);
    lbl_usb_memo->setObjectName(QStringLiteral("lbl_usb_memo"));
    lbl_usb_memo->setWordWrap(true);
    l->addWidget(lbl_usb_memo);
    l->addStretch();
  }
  pgc1->addTab(ts1, tr("Use USB connection"));

  ts2 = new QWidget();
  ts2->setObjectName(QStringLiteral("ts2"));
  {
    auto *l = new QVBoxLayout(ts2);
    l->addWidget(PictureLabel(ts2, "img2", Picture::Network));
    auto *lbl2 = new QLabel(tr("Please select a print server to connect"), ts2);
    lbl2->setObjectName(QStringLiteral("lbl2"));
    l->addWidget(lbl2);
    cbb_ip = new QComboBox(ts2);
    cbb_ip->setObjectName(QStringLiteral("cbb_ip"));
    cbb_ip->setEditable(true);
    cbb_ip->setInsertPolicy(QComboBox::NoInsert);
    QFont bold = cbb_ip->font();
    bold.setBold(true);
    cbb_ip->setFont(bold);
    l->addWidget(cbb_ip);
    auto *lbl3 = new QLabel(tr("Support manual input of IP address"), ts2);
    lbl3->setObjectName(QStringLiteral("lbl3"));
    lbl3->setStyleSheet(QStringLiteral("color: grey;"));
    l->addWidget(lbl3);
    l->addStretch();
  }
  pgc1->addTab(ts2, tr("Use network connection"));

  ts3 = new QWidget();
  ts3->setObjectName(QStringLiteral("ts3"));
  {
    auto *l = new QVBoxLayout(ts3);
    l->addWidget(PictureLabel(ts3, "img21", Picture::Internet));
    auto *lbl21 = new QLabel(tr("请输入打印服务器的序列号"), ts3);
    lbl21->setObjectName(QStringLiteral("lbl21"));
    l->addWidget(lbl21);
    edt_mqtt_id = new QLineEdit(ts3);
    edt_mqtt_id->setObjectName(QStringLiteral("edt_mqtt_id"));
    QFont bold = edt_mqtt_id->font();
    bold.setBold(true);
    edt_mqtt_id->setFont(bold);
    l->addWidget(edt_mqtt_id);
    l->addStretch();
  }
  pgc1->addTab(ts3, tr("远程连接"));
  // Hidden is not enough: Ctrl+Tab and the wheel over the tab row would
  // still reach the page. A disabled tab is skipped by both.
  pgc1->setTabVisible(2, false);
  pgc1->setTabEnabled(2, false);

  column->addLayout(ButtonRow(this, btn_ok, btn2));
  connect(btn_ok, &QPushButton::clicked, this, [this] {
    util::RunGuarded([this] { btn_okClick(); });
    accept();
  });
  connect(pgc1, &QTabWidget::currentChanged, this,
          [this](int i) { PageShown(i); });

  // The Internet link is for administrators: the page stays out of the tab
  // row, and this shortcut brings it up.
  auto *admin =
      new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+I")), this);
  connect(admin, &QShortcut::activated, this, [this] { ShowInternetPage(); });

  tmr1 = new QTimer(this);
  tmr1->setInterval(1000);
  connect(tmr1, &QTimer::timeout, this,
          [this] { util::RunGuarded([this] { tmr1Timer(); }); });
  tmr1->start();

  news_ = new QTimer(this);
  news_->setSingleShot(true);
  news_->setInterval(kNewsMs);
  connect(news_, &QTimer::timeout, this, [this] { ShowNews(); });
  if (boxes_) {
    // What is known already shows at once.
    for (const HeardBox *box : boxes_->InOrder())
      OfferBox(box->address);
    SelectFirstOffered();
    connect(boxes_, &BoxDirectory::added, this,
            [this](const QString &address) { BoxAdded(address); });
    connect(boxes_, &BoxDirectory::removed, this,
            [this](const QString &address) { BoxRemoved(address); });
    connect(boxes_, &BoxDirectory::cleared, this, [this] { WithdrawAll(); });
  }

  setFixedSize(420, 330);
  util::CentreOver(this, owner);
}

void ConnectDialog::ShowInternetPage() {
  pgc1->setTabEnabled(2, true);
  pgc1->setTabVisible(2, true);
  pgc1->setCurrentIndex(2);
}

void ConnectDialog::OpenOnInternetPage() {
  pgc1->setTabEnabled(2, true);
  pgc1->setCurrentIndex(2);
}

void ConnectDialog::PageShown(int index) {
  if (index == 1)
    cbb_ip->setFocus();
  if (index == 2)
    edt_mqtt_id->setFocus();
}

void ConnectDialog::btn_okClick() {
  if (pgc1->currentIndex() != 1)
    return;
  if (cbb_ip->currentText().isEmpty())
    util::MSGDLG(util::kMsgWarning, QString(), tr("IP address is incorrect"));
}

void ConnectDialog::tmr1Timer() {
  if (usbPresent_ && usbPresent_()) {
    lbl_usb_state->setText(tr("Printer server connected"));
    lbl_usb_state->setStyleSheet(
        QStringLiteral("font-weight: bold; color: rgb(0,128,0);"));
    lbl_usb_memo->setText(QString());
  } else {
    lbl_usb_state->setText(tr("The print server is not connect"));
    lbl_usb_state->setStyleSheet(
        QStringLiteral("font-weight: bold; color: rgb(255,0,0);"));
    lbl_usb_memo->setText(tr("Please connect the power cord of the product to "
                             "\nthis computer and use the computer to "
                             "supply power"));
  }
}

void ConnectDialog::BoxAdded(const QString &address) {
  if (!arrivedSet_.contains(address)) {
    arrivedSet_.insert(address);
    arrived_.push_back(address);
  }
  if (!news_->isActive())
    news_->start();
}

void ConnectDialog::BoxRemoved(const QString &address) {
  gone_.insert(address);
  if (!news_->isActive())
    news_->start();
}

void ConnectDialog::ShowNews() {
  // Dropped first: a box dropped and heard again since goes to the end.
  for (const QString &address : std::as_const(gone_))
    WithdrawBox(address);
  bool offered = false;
  for (const QString &address : arrived_)
    if (boxes_->Find(address))
      offered = OfferBox(address) || offered;
  gone_.clear();
  arrived_.clear();
  arrivedSet_.clear();
  // A new box takes the place of whatever was typed or picked: the first one
  // offered.
  if (offered)
    SelectFirstOffered();
}

bool ConnectDialog::OfferBox(const QString &address) {
  if (offered_.contains(address))
    return false;
  cbb_ip->addItem(address);
  offered_.insert(address, qobject_cast<QStandardItemModel *>(cbb_ip->model())
                               ->item(cbb_ip->count() - 1));
  return true;
}

void ConnectDialog::SelectFirstOffered() {
  if (cbb_ip->count() == 0)
    return;
  cbb_ip->setCurrentIndex(0);
  cbb_ip->setEditText(cbb_ip->itemText(0));
}

void ConnectDialog::WithdrawBox(const QString &address) {
  const auto found = offered_.constFind(address);
  if (found == offered_.cend())
    return;
  // The entry's own row, found without comparing texts.
  const int row = (*found)->row();
  offered_.erase(found);
  cbb_ip->removeItem(row);
}

void ConnectDialog::WithdrawAll() {
  news_->stop();
  gone_.clear();
  arrived_.clear();
  arrivedSet_.clear();
  const QString typed = cbb_ip->currentText();
  offered_.clear();
  cbb_ip->clear();
  cbb_ip->setEditText(typed);
}

AddressDialog::AddressDialog(QWidget *owner)
    : QDialog(owner, util::FixedDialogFlags()) {
  setObjectName(QStringLiteral("Device_IP"));
  setWindowTitle(tr("Connect using IP address"));
  auto *column = new QVBoxLayout(this);
  column->addWidget(PictureLabel(this, "img2", Picture::Network));
  auto *lbl2 = new QLabel(
      tr("Please enter the IP address of \r\nthe print server:"), this);
  lbl2->setObjectName(QStringLiteral("lbl2"));
  column->addWidget(lbl2);
  edt_ip = new QLineEdit(this);
  edt_ip->setObjectName(QStringLiteral("edt_ip"));
  column->addWidget(edt_ip);
  column->addLayout(ButtonRow(this, btn_ok, btn2));
  connect(btn_ok, &QPushButton::clicked, this, &QDialog::accept);
  setFixedSize(400, 260);
  util::CentreOver(this, owner);
}

} // namespace discovery
