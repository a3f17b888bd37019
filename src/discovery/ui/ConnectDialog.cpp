/*
 * Builds the connection-method dialog with three pages in a tab widget (index 0 USB, 1 network, 2
 * Internet) and maps between those indexes and link kinds. A one-second timer redraws the USB page
 * from usbPresent_. The network page's combo box follows the directory of boxes heard: its added
 * and removed notices are gathered and applied together by a single-shot timer. offered_ maps each
 * listed address to its row item, so rows can be removed without searching texts. ChosenMethod and
 * ChosenTarget read the choice from the page shown.
 */
#include "discovery/ui/ConnectDialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QShortcut>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTreeView>
#include <QVBoxLayout>

#include "discovery/BoxDirectory.h"
#include "discovery/ui/DialogParts.h"
#include "util/MsgDlg.h"
#include "util/SafeSlot.h"
#include "util/ui/DialogPlacement.h"

namespace discovery {
// boxes may be null and usbPresent may be empty; both cases are handled below.
ConnectDialog::ConnectDialog(QWidget *owner, std::function<bool()> usbPresent, const BoxDirectory *boxes)
    : QDialog(owner, util::FixedDialogFlags()), usbPresent_(std::move(usbPresent)), boxes_(boxes) {
  setObjectName(QStringLiteral("connect_type_form"));
  setWindowTitle(tr("Please choose a connection method"));
  auto *column = new QVBoxLayout(this);

  methods = new QTabWidget(this);
  methods->setObjectName(QStringLiteral("pgc1"));
  methods->setDocumentMode(true);
  methods->setStyleSheet(
      QStringLiteral("QTabBar::tab { padding: 6px 14px; border: 1px solid #999; margin-right: "
                     "4px; background: #eee; }"
                     "QTabBar::tab:selected { background: rgb(255,128,64); color: black; }"));
  column->addWidget(methods);

  usbPage = new QWidget();
  usbPage->setObjectName(QStringLiteral("ts1"));
  {
    auto *l = new QVBoxLayout(usbPage);
    l->addWidget(PictureLabel(usbPage, "img1", Picture::Usb));
    usbState = new QLabel(tr("The print server is not connect"), usbPage);
    usbState->setObjectName(QStringLiteral("lbl_usb_state"));
    usbState->setStyleSheet(QStringLiteral("font-weight: bold; color: grey;"));
    l->addWidget(usbState);
    // Line breaks as the label shows them; a carriage return alone would be
    // drawn as a blank here.
    usbHint = new QLabel(tr("Please connect the power cord of the product "
                            "to \nthis computer and use the "
                            "computer to \nsupply power"),
                         usbPage);
    usbHint->setObjectName(QStringLiteral("lbl_usb_memo"));
    usbHint->setWordWrap(true);
    l->addWidget(usbHint);
    l->addStretch();
  }
  methods->addTab(usbPage, tr("Use USB connection"));

  networkPage = new QWidget();
  networkPage->setObjectName(QStringLiteral("ts2"));
  {
    auto *l = new QVBoxLayout(networkPage);
    l->addWidget(PictureLabel(networkPage, "img2", Picture::Network));
    auto *lbl2 = new QLabel(tr("Please select a print server to connect"), networkPage);
    lbl2->setObjectName(QStringLiteral("lbl2"));
    l->addWidget(lbl2);
    addressBox = new QComboBox(networkPage);
    addressBox->setObjectName(QStringLiteral("cbb_ip"));
    addressBox->setEditable(true);
    addressBox->setInsertPolicy(QComboBox::NoInsert);
    // A tree view as the popup, so the list can show a second column, the box's name, beside the
    // address.
    auto *list = new QTreeView(addressBox);
    list->setHeaderHidden(true);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list->header()->setStretchLastSection(true);
    addressBox->setView(list);
    // Two columns from the start: the address (what the edit takes) and the box's name.
    qobject_cast<QStandardItemModel *>(addressBox->model())->setColumnCount(2);
    QFont bold = addressBox->font();
    bold.setBold(true);
    addressBox->setFont(bold);
    l->addWidget(addressBox);
    auto *lbl3 = new QLabel(tr("Support manual input of IP address"), networkPage);
    lbl3->setObjectName(QStringLiteral("lbl3"));
    lbl3->setStyleSheet(QStringLiteral("color: grey;"));
    l->addWidget(lbl3);
    l->addStretch();
  }
  methods->addTab(networkPage, tr("Use network connection"));

  internetPage = new QWidget();
  internetPage->setObjectName(QStringLiteral("ts3"));
  {
    auto *l = new QVBoxLayout(internetPage);
    l->addWidget(PictureLabel(internetPage, "img21", Picture::Internet));
    auto *lbl21 = new QLabel(tr("请输入打印服务器的序列号"), internetPage);
    lbl21->setObjectName(QStringLiteral("lbl21"));
    l->addWidget(lbl21);
    serialEdit = new QLineEdit(internetPage);
    serialEdit->setObjectName(QStringLiteral("edt_mqtt_id"));
    QFont bold = serialEdit->font();
    bold.setBold(true);
    serialEdit->setFont(bold);
    l->addWidget(serialEdit);
    l->addStretch();
  }
  methods->addTab(internetPage, tr("远程连接"));
  // Hidden is not enough: Ctrl+Tab and the wheel over the tab row would
  // still reach the page. A disabled tab is skipped by both.
  methods->setTabVisible(2, false);
  methods->setTabEnabled(2, false);

  column->addLayout(ButtonRow(this, okButton, closeButton));
  // accept() follows the check whatever it found; RunGuarded wraps only onOkClicked.
  connect(okButton, &QPushButton::clicked, this, [this] {
    util::RunGuarded([this] { onOkClicked(); });
    accept();
  });
  connect(methods, &QTabWidget::currentChanged, this, [this](int i) { PageShown(i); });

  // The Internet link is for administrators: the page stays out of the tab
  // row, and this shortcut brings it up.
  auto *admin = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+I")), this);
  connect(admin, &QShortcut::activated, this, [this] { ShowInternetPage(); });

  usbStateTimer = new QTimer(this);
  usbStateTimer->setInterval(1000);
  connect(usbStateTimer, &QTimer::timeout, this, [this] { util::RunGuarded([this] { onUsbStateTick(); }); });
  usbStateTimer->start();

  // One shot, started by the first notice after a quiet spell, so all notices within kNewsMs are
  // applied together by ShowNews.
  news_ = new QTimer(this);
  news_->setSingleShot(true);
  news_->setInterval(kNewsMs);
  connect(news_, &QTimer::timeout, this, [this] { ShowNews(); });
  // Without a directory the list stays empty and no notice ever starts news_.
  if (boxes_) {
    // What is known already shows at once.
    for (const HeardBox *box : boxes_->InOrder()) OfferBox(box->address);
    SelectFirstOffered();
    connect(boxes_, &BoxDirectory::added, this, [this](const QString &address) { BoxAdded(address); });
    connect(boxes_, &BoxDirectory::removed, this, [this](const QString &address) { BoxRemoved(address); });
    connect(boxes_, &BoxDirectory::cleared, this, [this] { WithdrawAll(); });
  }

  setFixedSize(420, 330);
  util::CentreOver(this, owner);
}

void ConnectDialog::ShowInternetPage() {
  methods->setTabEnabled(2, true);
  methods->setTabVisible(2, true);
  methods->setCurrentIndex(2);
}

// Unlike ShowInternetPage, the tab is enabled but left hidden.
void ConnectDialog::OpenOnInternetPage() {
  methods->setTabEnabled(2, true);
  methods->setCurrentIndex(2);
}

// The pages are made in the order of the link kinds: USB, network, Internet.
void ConnectDialog::ShowMethod(protocol::LinkKind kind) {
  // For example LinkKind::Network selects index 1; any kind other than Network and Internet
  // selects the USB page.
  if (kind == protocol::LinkKind::Internet)
    OpenOnInternetPage();
  else
    methods->setCurrentIndex(kind == protocol::LinkKind::Network ? 1 : 0);
}

protocol::LinkKind ConnectDialog::ChosenMethod() const {
  // The inverse of ShowMethod: any index other than 1 or 2, including -1 for no page, reads as
  // USB.
  switch (methods->currentIndex()) {
    case 1:
      return protocol::LinkKind::Network;
    case 2:
      return protocol::LinkKind::Internet;
    default:
      return protocol::LinkKind::Usb;
  }
}

QString ConnectDialog::ChosenTarget() const {
  switch (ChosenMethod()) {
    case protocol::LinkKind::Network:
      // For the editable combo this is the edit's text, so a typed address counts as much as a
      // picked one.
      return addressBox->currentText();
    case protocol::LinkKind::Internet:
      return serialEdit->text();
    default:
      return QString();
  }
}

void ConnectDialog::PageShown(int index) {
  if (index == 1) addressBox->setFocus();
  if (index == 2) serialEdit->setFocus();
}

void ConnectDialog::onOkClicked() {
  // Only the network page is checked, and only for empty text.
  if (methods->currentIndex() != 1) return;
  if (addressBox->currentText().isEmpty()) util::MSGDLG(util::kMsgWarning, QString(), tr("IP address is incorrect"));
}

void ConnectDialog::onUsbStateTick() {
  // An empty usbPresent_ counts as not connected.
  if (usbPresent_ && usbPresent_()) {
    usbState->setText(tr("Printer server connected"));
    usbState->setStyleSheet(QStringLiteral("font-weight: bold; color: rgb(0,128,0);"));
    usbHint->setText(QString());
  } else {
    usbState->setText(tr("The print server is not connect"));
    usbState->setStyleSheet(QStringLiteral("font-weight: bold; color: rgb(255,0,0);"));
    usbHint->setText(
        tr("Please connect the power cord of the product to "
           "\nthis computer and use the computer to "
           "supply power"));
  }
}

void ConnectDialog::BoxAdded(const QString &address) {
  // arrivedSet_ keeps each address only once in arrived_, in first-heard order, however often it
  // is added.
  if (!arrivedSet_.contains(address)) {
    arrivedSet_.insert(address);
    arrived_.push_back(address);
  }
  // Started only when idle, so the first notice sets the time and later ones within kNewsMs wait
  // for the same pass.
  if (!news_->isActive()) news_->start();
}

void ConnectDialog::BoxRemoved(const QString &address) {
  // A set: an address dropped twice in one pass is withdrawn once.
  gone_.insert(address);
  if (!news_->isActive()) news_->start();
}

void ConnectDialog::ShowNews() {
  // Dropped first: a box dropped and heard again since goes to the end.
  for (const QString &address : std::as_const(gone_)) WithdrawBox(address);
  // For example, if A was offered, then dropped and heard again, it is withdrawn above and offered
  // again at the end of the list.
  bool offered = false;
  for (const QString &address : arrived_)
    if (boxes_->Find(address)) offered = OfferBox(address) || offered;
  gone_.clear();
  arrived_.clear();
  arrivedSet_.clear();
  // A new box takes the place of whatever was typed or picked: the first one
  // offered.
  if (offered) SelectFirstOffered();
}

bool ConnectDialog::OfferBox(const QString &address) {
  // An address already listed is left where it is and false is returned, so ShowNews selects
  // nothing for it.
  if (offered_.contains(address)) return false;
  addressBox->addItem(address);
  auto *model = qobject_cast<QStandardItemModel *>(addressBox->model());
  // addItem appends, so the new entry is the last row; its column-0 item is remembered for
  // WithdrawBox.
  const int row = addressBox->count() - 1;
  offered_.insert(address, model->item(row));
  // The box's name beside its address in the list; the edit keeps the address alone.
  const HeardBox *box = boxes_ ? boxes_->Find(address) : nullptr;
  if (box && box->announced.name) model->setItem(row, 1, new QStandardItem(*box->announced.name));
  return true;
}

void ConnectDialog::SelectFirstOffered() {
  // With nothing offered, whatever was typed stays.
  if (addressBox->count() == 0) return;
  addressBox->setCurrentIndex(0);
  addressBox->setEditText(addressBox->itemText(0));
}

void ConnectDialog::WithdrawBox(const QString &address) {
  const auto found = offered_.constFind(address);
  if (found == offered_.cend()) return;
  // The entry's own row, found without comparing texts.
  const int row = (*found)->row();
  offered_.erase(found);
  // Rows below shift up and their items report their new rows, so the other entries in offered_
  // stay right.
  addressBox->removeItem(row);
}

void ConnectDialog::WithdrawAll() {
  // Pending news is dropped: the list is emptied outright, not brought up to date from old
  // notices.
  news_->stop();
  gone_.clear();
  arrived_.clear();
  arrivedSet_.clear();
  // The typed text is read before clear() and put back after it, so the edit keeps it.
  const QString typed = addressBox->currentText();
  offered_.clear();
  addressBox->clear();
  addressBox->setEditText(typed);
}

}  // namespace discovery
