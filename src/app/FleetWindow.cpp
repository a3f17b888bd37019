/*
 * Shows many boxes in one table and asks them all at once. Rows live in table_, filled from the
 * boxes heard, from addresses or serial numbers typed or imported, and are drawn into model_,
 * which the view sees through a sorting and filtering proxy. run_ either asks every box for its
 * status or sends one setting to the selected boxes; its per-box signals reach OnStatus and
 * OnApplied, which update table_ and redraw the row with ShowRow, and its progress and end reach
 * OnProgress and OnFinished for the counts. modelRow_ maps each row's target to its model row.
 * While a run goes, the controls that would start another are disabled, and the setting and boxes
 * of the last send are kept for a retry.
 */
#include "FleetWindow.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "fleet/AddressList.h"
#include "fleet/BoxTarget.h"
#include "fleet/BrokerFile.h"
#include "fleet/FleetExport.h"
#include "protocol/SystemInfo.h"
#include "util/MsgDlg.h"
#include "util/SafeSlot.h"
#include "util/ui/FileDialogs.h"

namespace app {

namespace {

// The role the proxy sorts by; ShowRow gives each cell a value under it.
constexpr int kSortRole = Qt::UserRole + 1;
// The address column may show a box's address while the row is keyed by a serial target; this role
// keeps the key that table_ and modelRow_ use.
constexpr int kTargetRole = Qt::UserRole + 2;  // on the address column: the row's target
// With 25 boxes picked, the confirmation names 20 and adds "and 5 more".
constexpr int kPreviewLines = 20;              // boxes named in the preview; the rest counted

// The label in the setting list; a value outside the switch gets an empty text.
QString SettingLabel(fleet::SettingKind kind) {
  switch (kind) {
    case fleet::SettingKind::ReceiveTimeout:
      return FleetWindow::tr("Receive data timeout (seconds, 0..255)");
    case fleet::SettingKind::AutoRestart:
      return FleetWindow::tr("Auto restart (0 never, 1..7 days)");
    case fleet::SettingKind::Mdns:
      return FleetWindow::tr("Mac Autodiscover (0 off, 1 on)");
    case fleet::SettingKind::PrintMode:
      return FleetWindow::tr("Print mode (0 direct, 1 after receiving, 2 via TF card)");
    case fleet::SettingKind::Heartbeat:
      return FleetWindow::tr("Heartbeat (0 off, 1 on)");
    case fleet::SettingKind::UsbPorts:
      return FleetWindow::tr("TCP ports of USB0..USB3 (four numbers)");
  }
  return {};
}

// What the confirmation names: the setting as the window offers it, and its value.
QString SettingText(const fleet::FleetSetting &setting) {
  QString values;
  // Four ports 1, 2, 3 and 4 read "1, 2, 3, 4"; every other kind shows its single value.
  if (setting.kind == fleet::SettingKind::UsbPorts) {
    QStringList ports;
    for (int32_t p : setting.ports) ports << QString::number(p);
    values = ports.join(QStringLiteral(", "));
  } else {
    values = QString::number(setting.value);
  }
  return FleetWindow::tr("%1: %2").arg(SettingLabel(setting.kind), values);
}

QString StateText(const fleet::BoxRow &row) {
  switch (row.state) {
    case fleet::RowState::Answering:
      return FleetWindow::tr("answering");
    case fleet::RowState::NotAnswering:
      return FleetWindow::tr("not answering: %1").arg(row.reason);
    // NotAsked, and any value the switch does not name, reads "not yet asked".
    case fleet::RowState::NotAsked:
      break;
  }
  return FleetWindow::tr("not yet asked");
}

QString OutcomeText(const fleet::BoxRow &row) {
  // A row that has no result of a send shows an empty cell.
  if (!row.applied) return {};
  const fleet::ApplyResult &r = *row.applied;
  switch (r.outcome) {
    case fleet::ApplyOutcome::Answered:
      return r.restartNeeded ? FleetWindow::tr("answered; takes effect after a restart") : FleetWindow::tr("answered");
    case fleet::ApplyOutcome::NotAnswered:
      return FleetWindow::tr("not answered: %1").arg(r.message);
    case fleet::ApplyOutcome::Refused:
      return FleetWindow::tr("refused: %1").arg(r.message);
    // NotSent, and any value the switch does not name, reads "not sent".
    case fleet::ApplyOutcome::NotSent:
      break;
  }
  return FleetWindow::tr("not sent");
}

QString LinkText(protocol::LinkKind link) {
  switch (link) {
    case protocol::LinkKind::Usb:
      return FleetWindow::tr("USB");
    case protocol::LinkKind::Internet:
      return FleetWindow::tr("Internet");
    // Network, and any value not named, reads "Network".
    case protocol::LinkKind::Network:
      break;
  }
  return FleetWindow::tr("Network");
}

QString PrintersText(const fleet::BoxRow &row) {
  QStringList parts;
  for (const fleet::PrinterOnBox &p : row.printers)
    parts << FleetWindow::tr("%1: %2 (port %3)").arg(protocol::UsbPortName(p.usb), p.model, p.port);
  return parts.join(QStringLiteral("; "));
}

}  // namespace

FleetWindow::FleetWindow(QWidget *parent, std::function<std::vector<fleet::HeardBox>()> heard)
    : QDialog(parent), heard_(std::move(heard)) {
  setObjectName(QStringLiteral("FleetWindow"));
  setWindowTitle(tr("All boxes"));
  setWindowFlag(Qt::Window);
  resize(1180, 560);
  auto *column = new QVBoxLayout(this);

  // Widgets are made in reading order: that is their Tab order.
  auto *top = new QHBoxLayout;
  filter_ = new QLineEdit(this);
  filter_->setObjectName(QStringLiteral("edt_fleet_filter"));
  filter_->setPlaceholderText(tr("Filter the boxes"));
  filter_->setClearButtonEnabled(true);
  addressEdit_ = new QLineEdit(this);
  addressEdit_->setObjectName(QStringLiteral("edt_fleet_address"));
  addressEdit_->setPlaceholderText(tr("Address or serial number of a box to add"));
  addButton_ = new QPushButton(tr("Add"), this);
  addButton_->setObjectName(QStringLiteral("btn_fleet_add"));
  addSerialButton_ = new QPushButton(tr("Add by serial"), this);
  addSerialButton_->setObjectName(QStringLiteral("btn_fleet_add_serial"));
  addSerialButton_->setToolTip(tr("A box reached through the broker by its serial number"));
  importButton_ = new QPushButton(tr("Import addresses..."), this);
  importButton_->setObjectName(QStringLiteral("btn_fleet_import"));
  importSerialsButton_ = new QPushButton(tr("Import serials..."), this);
  importSerialsButton_->setObjectName(QStringLiteral("btn_fleet_import_serials"));
  brokerButton_ = new QPushButton(tr("Broker..."), this);
  brokerButton_->setObjectName(QStringLiteral("btn_fleet_broker"));
  exportButton_ = new QPushButton(tr("Export..."), this);
  exportButton_->setToolTip(tr("Writes the rows shown, as filtered and sorted, to a CSV or JSON file"));
  exportButton_->setObjectName(QStringLiteral("btn_fleet_export"));
  top->addWidget(filter_, 2);
  top->addWidget(addressEdit_, 1);
  top->addWidget(addButton_);
  top->addWidget(addSerialButton_);
  top->addWidget(importButton_);
  top->addWidget(importSerialsButton_);
  top->addWidget(brokerButton_);
  top->addWidget(exportButton_);
  column->addLayout(top);

  model_ = new QStandardItemModel(0, kColumns, this);
  model_->setHorizontalHeaderLabels({tr("Name"), tr("Serial number"), tr("Address"), tr("Firmware"), tr("Link"),
                                     tr("Printers"), tr("State"), tr("Last heard"), tr("Last setting")});
  proxy_ = new QSortFilterProxyModel(this);
  proxy_->setSourceModel(model_);
  // The proxy sorts by kSortRole, not by the text shown, so addresses and times keep their own
  // order.
  proxy_->setSortRole(kSortRole);
  // -1 lets the filter text match in any column.
  proxy_->setFilterKeyColumn(-1);
  proxy_->setFilterCaseSensitivity(Qt::CaseInsensitive);
  view_ = new QTableView(this);
  view_->setObjectName(QStringLiteral("tbl_fleet"));
  view_->setModel(proxy_);
  view_->setSortingEnabled(true);
  view_->sortByColumn(kAddress, Qt::AscendingOrder);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Without this, Tab would move from cell to cell and never leave the table.
  view_->setTabKeyNavigation(false);  // Tab leaves the table for the next control
  view_->verticalHeader()->hide();
  view_->horizontalHeader()->setStretchLastSection(true);
  view_->setWordWrap(false);
  column->addWidget(view_, 1);

  auto *runRow = new QHBoxLayout;
  refreshButton_ = new QPushButton(tr("Refresh all"), this);
  refreshButton_->setObjectName(QStringLiteral("btn_fleet_refresh"));
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("pb_fleet"));
  // A range of 0..1 at 0 shows an empty bar; a range of 0..0 would make Qt show a busy bar
  // instead.
  progress_->setRange(0, 1);
  progress_->setValue(0);
  counts_ = new QLabel(this);
  counts_->setObjectName(QStringLiteral("lbl_fleet_counts"));
  cancelButton_ = new QPushButton(tr("Cancel"), this);
  cancelButton_->setObjectName(QStringLiteral("btn_fleet_cancel"));
  runRow->addWidget(refreshButton_);
  runRow->addWidget(progress_, 1);
  runRow->addWidget(counts_, 2);
  runRow->addWidget(cancelButton_);
  column->addLayout(runRow);

  auto *applyRow = new QHBoxLayout;
  auto *settingLabel = new QLabel(tr("Setting for the selected boxes:"), this);
  settingKind_ = new QComboBox(this);
  settingKind_->setObjectName(QStringLiteral("cbb_fleet_setting"));
  for (fleet::SettingKind kind : fleet::AllSettingKinds())
    settingKind_->addItem(SettingLabel(kind), static_cast<int>(kind));
  settingLabel->setBuddy(settingKind_);
  settingValue_ = new QLineEdit(this);
  settingValue_->setObjectName(QStringLiteral("edt_fleet_value"));
  settingValue_->setPlaceholderText(tr("Value"));
  applyButton_ = new QPushButton(tr("Send to selected..."), this);
  applyButton_->setObjectName(QStringLiteral("btn_fleet_apply"));
  retryButton_ = new QPushButton(tr("Try the failed ones again"), this);
  retryButton_->setObjectName(QStringLiteral("btn_fleet_retry"));
  closeButton_ = new QPushButton(tr("Close"), this);
  closeButton_->setObjectName(QStringLiteral("btn_fleet_close"));
  applyRow->addWidget(settingLabel);
  applyRow->addWidget(settingKind_, 2);
  applyRow->addWidget(settingValue_, 1);
  applyRow->addWidget(applyButton_);
  applyRow->addWidget(retryButton_);
  applyRow->addWidget(closeButton_);
  column->addLayout(applyRow);

  connect(filter_, &QLineEdit::textChanged, this, util::Safe(this, &FleetWindow::onFilterChanged));
  connect(addButton_, &QPushButton::clicked, this, util::Safe(this, &FleetWindow::onAddClicked));
  connect(addressEdit_, &QLineEdit::returnPressed, this, util::Safe(this, &FleetWindow::onAddClicked));
  connect(importButton_, &QPushButton::clicked, this, util::Safe(this, &FleetWindow::onImportClicked));
  connect(addSerialButton_, &QPushButton::clicked, this, util::Safe(this, &FleetWindow::onAddSerialClicked));
  connect(importSerialsButton_, &QPushButton::clicked, this, util::Safe(this, &FleetWindow::onImportSerialsClicked));
  connect(brokerButton_, &QPushButton::clicked, this, util::Safe(this, &FleetWindow::onBrokerClicked));
  connect(exportButton_, &QPushButton::clicked, this, util::Safe(this, &FleetWindow::onExportClicked));
  connect(refreshButton_, &QPushButton::clicked, this, util::Safe(this, &FleetWindow::onRefreshAllClicked));
  connect(cancelButton_, &QPushButton::clicked, this, util::Safe(this, &FleetWindow::onCancelClicked));
  connect(applyButton_, &QPushButton::clicked, this, util::Safe(this, &FleetWindow::onApplyClicked));
  connect(retryButton_, &QPushButton::clicked, this, util::Safe(this, &FleetWindow::onRetryClicked));
  connect(closeButton_, &QPushButton::clicked, this, &QDialog::close);
  // F5 asks every box again, as Refresh all does (not while a run goes on).
  auto *refreshKey = new QShortcut(QKeySequence(Qt::Key_F5), this);
  connect(refreshKey, &QShortcut::activated, this, util::Safe(this, &FleetWindow::onRefreshAllClicked));
  // The number the signals carry is not used; the row is found by its address.
  connect(&run_, &fleet::FleetRun::statusArrived, this,
          [this](int, const QString &address, const fleet::BoxStatus &s) { OnStatus(address, s); });
  connect(&run_, &fleet::FleetRun::applyArrived, this,
          [this](int, const QString &address, const fleet::ApplyResult &r) { OnApplied(address, r); });
  connect(&run_, &fleet::FleetRun::progress, this, &FleetWindow::OnProgress);
  connect(&run_, &fleet::FleetRun::finished, this, &FleetWindow::OnFinished);

  // The broker saved last time is used from the first run on; SetBroker changes it later.
  run_.SetBroker(fleet::ReadBrokerFile(fleet::DefaultBrokerFile()));
  MergeHeard();
  FitColumns();
  UpdateControls();
}

FleetWindow::~FleetWindow() { run_.Cancel(); }

// Without a source of heard boxes nothing merges; otherwise every row is redrawn, so rows already
// shown take what the merge changed.
void FleetWindow::MergeHeard() {
  if (!heard_) return;
  table_.Merge(heard_());
  for (const fleet::BoxRow &row : table_.Rows()) ShowRow(row);
}

void FleetWindow::ShowRow(const fleet::BoxRow &row) {
  // Rows are keyed by their target, so a box added by serial keeps its row apart from any box by
  // address.
  const QString target = fleet::TargetOf(row);
  int r = modelRow_.value(target, -1);
  // A new target gets a row of empty items at the end, and modelRow_ remembers its index; rows are
  // only ever appended to model_ here and sorting and filtering work on the proxy, so the index
  // keeps pointing at its target.
  if (r < 0) {
    r = model_->rowCount();
    QList<QStandardItem *> items;
    for (int c = 0; c < kColumns; ++c) items << new QStandardItem;
    items[kAddress]->setData(target, kTargetRole);
    model_->appendRow(items);
    modelRow_.insert(target, r);
  }
  // No time heard yet leaves the cell empty.
  const QString lastHeard =
      row.lastHeard.isValid() ? QLocale().toString(row.lastHeard.toLocalTime(), QLocale::ShortFormat) : QString();
  const QString texts[kColumns] = {row.name,          row.serial,     row.address, row.software,    LinkText(row.link),
                                   PrintersText(row), StateText(row), lastHeard,   OutcomeText(row)};
  for (int c = 0; c < kColumns; ++c) {
    QStandardItem *item = model_->item(r, c);
    if (item->text() != texts[c]) item->setText(texts[c]);
    // The tool tip holds the whole text, since FitColumns may cut the column short.
    item->setToolTip(texts[c]);
  }
  // Addresses sort by number, the time by time; the rest as text.
  const QString addressKey = fleet::AddressOrderKey(row.address);
  // The address column sorts by fleet::AddressOrderKey, the time column by the time itself, every
  // other column by its text in lower case so that case does not change the order.
  for (int c = 0; c < kColumns; ++c)
    model_->item(r, c)->setData(c == kAddress     ? QVariant(addressKey)
                                : c == kLastHeard ? QVariant(row.lastHeard)
                                                  : QVariant(texts[c].toLower()),
                                kSortRole);
}

// Ignored while a run goes. Boxes heard since the window opened are merged first, so they are
// asked too; the counts of the last run start again from zero.
void FleetWindow::RefreshAll() {
  if (run_.Running()) return;
  MergeHeard();
  applying_ = false;
  answering_ = notAnswering_ = 0;
  run_.StartStatus(table_.Targets(), true);
  UpdateControls();
}

void FleetWindow::CancelRun() { run_.Cancel(); }

// The text must read as exactly one address with no bad part, else the user is warned and nothing
// is added. An address already in the table returns false without a message, so the edit keeps its
// text.
bool FleetWindow::AddAddress(const QString &address) {
  const fleet::AddressList list = fleet::ReadAddressList(address);
  if (!list.bad.empty() || list.addresses.size() != 1) {
    util::MSGDLG(util::kMsgWarning, QString(),
                 tr("\"%1\" is not an IPv4 address or host name.").arg(address.trimmed()));
    return false;
  }
  if (!table_.Add(list.addresses.front())) return false;
  ShowRow(*table_.Find(list.addresses.front()));
  FitColumns();
  return true;
}

// A target already in the table is skipped and not counted; columns are fitted once, after the
// whole list.
bool FleetWindow::AddRows(const QStringList &targets, int &added) {
  added = 0;
  for (const QString &t : targets)
    if (table_.Add(t)) {
      ShowRow(*table_.Find(t));
      ++added;
    }
  FitColumns();
  return added > 0;
}

// A file that cannot be read adds nothing. Good lines are added even when others are bad, and the
// warning counts the added ones and lists the left-out lines; true is returned whether or not any
// row was added.
bool FleetWindow::ImportFrom(const QString &path) {
  fleet::AddressList list;
  QString error;
  if (!fleet::ReadAddressFile(path, list, error)) {
    util::MSGDLG(util::kMsgError, QString(), error);
    return false;
  }
  int added = 0;
  AddRows(list.addresses, added);
  if (!list.bad.empty()) {
    util::MSGDLG(util::kMsgWarning, QString(),
                 tr("Addresses added: %1. These lines are not addresses and "
                    "were left out:")
                         .arg(added) +
                     QLatin1Char('\n') + fleet::DescribeBadLines(list.bad));
  }
  return true;
}

// The serial becomes the row's target through fleet::SerialTarget; the same serial twice adds
// nothing and returns false.
bool FleetWindow::AddSerial(const QString &serial) {
  const fleet::AddressList list = fleet::ReadSerialList(serial);
  if (!list.bad.empty() || list.addresses.size() != 1) {
    util::MSGDLG(util::kMsgWarning, QString(), tr("\"%1\" is not a serial number.").arg(serial.trimmed()));
    return false;
  }
  int added = 0;
  return AddRows({fleet::SerialTarget(list.addresses.front())}, added);
}

bool FleetWindow::ImportSerialsFrom(const QString &path) {
  fleet::AddressList list;
  QString error;
  if (!fleet::ReadSerialFile(path, list, error)) {
    util::MSGDLG(util::kMsgError, QString(), error);
    return false;
  }
  QStringList targets;
  for (const QString &serial : list.addresses) targets << fleet::SerialTarget(serial);
  int added = 0;
  AddRows(targets, added);
  if (!list.bad.empty()) {
    util::MSGDLG(util::kMsgWarning, QString(),
                 tr("Boxes added: %1. These lines are not serial numbers and were left out:").arg(added) +
                     QLatin1Char('\n') + fleet::DescribeBadLines(list.bad));
  }
  return true;
}

// run_ takes the broker even when writing it fails; with save false it lasts only for this window.
void FleetWindow::SetBroker(const links::BrokerSettings &broker, bool save) {
  run_.SetBroker(broker);
  if (save && !fleet::WriteBrokerFile(fleet::DefaultBrokerFile(), broker))
    util::MSGDLG(util::kMsgError, QString(), tr("%1 cannot be written").arg(fleet::DefaultBrokerFile()));
}

bool FleetWindow::ExportTo(const QString &path) {
  // The rows shown, in the order shown: a filter narrows the export too.
  std::vector<fleet::BoxRow> shown;
  for (int r = 0; r < proxy_->rowCount(); ++r) {
    const QString address = proxy_->index(r, kAddress).data().toString();
    if (const fleet::BoxRow *row = table_.Find(address)) shown.push_back(*row);
  }
  // A name ending in ".json", in any case, gets JSON; any other name gets CSV.
  const QByteArray bytes =
      path.endsWith(QLatin1String(".json"), Qt::CaseInsensitive) ? fleet::ToJson(shown) : fleet::ToCsv(shown);
  // QSaveFile replaces the file at path only on commit, so a failed write leaves an existing file
  // as it was.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    util::MSGDLG(util::kMsgError, QString(), tr("%1 cannot be written: %2").arg(path, file.errorString()));
    return false;
  }
  return true;
}

std::optional<fleet::FleetSetting> FleetWindow::ChosenSetting() {
  const auto kind = static_cast<fleet::SettingKind>(settingKind_->currentData().toInt());
  // Whitespace, commas and semicolons all separate values: "1,2;3 4" gives four arguments.
  static const QRegularExpression separators(QStringLiteral("[\\s,;]+"));
  const QStringList args = settingValue_->text().split(separators, Qt::SkipEmptyParts);
  const auto parsed = fleet::ParseSetting(fleet::CommandName(kind), args);
  // fleet::ParseSetting returns either the reason the value is wrong or the setting.
  if (const auto *why = std::get_if<QString>(&parsed)) {
    util::MSGDLG(util::kMsgWarning, QString(), *why);
    return std::nullopt;
  }
  return std::get<fleet::FleetSetting>(parsed);
}

// Returns true once the confirmation is asked; the run itself starts only from its OK.
bool FleetWindow::ApplyToSelected() {
  if (run_.Running()) return false;
  const QStringList picked = SelectedAddresses();
  if (picked.isEmpty()) {
    util::MSGDLG(util::kMsgWarning, QString(), tr("Select the boxes to send the setting to."));
    return false;
  }
  const std::optional<fleet::FleetSetting> setting = ChosenSetting();
  if (!setting) return false;
  QStringList lines;
  for (const QString &a : picked.mid(0, kPreviewLines)) {
    const fleet::BoxRow *row = table_.Find(a);
    const QString shown = fleet::SerialOf(a).value_or(a);  // a box by serial is named by its serial
    lines << (row && !row->name.isEmpty() ? QStringLiteral("%1 (%2)").arg(shown, row->name) : shown);
  }
  // Boxes past kPreviewLines are only counted.
  if (picked.size() > kPreviewLines) lines << tr("and %1 more").arg(picked.size() - kPreviewLines);
  const QString preview =
      tr("Send \"%1\" to these boxes (%2)? Nothing goes to the others.").arg(SettingText(*setting)).arg(picked.size()) +
      QLatin1String("\n\n") + lines.join(QLatin1Char('\n')) + QLatin1String("\n\n") +
      tr("The setting takes effect after each box restarts.");
  // The run starts once the user says OK.
  util::IfConfirmed(this, preview, [this, setting, picked] {
    util::RunGuarded([&] {
      if (run_.Running()) return;
      lastSetting_ = setting;
      picked_ = picked;
      // Every row loses the outcome of the last send, not only the picked ones, so no old result
      // stands beside the new run.
      table_.ClearApplied();
      for (const fleet::BoxRow &row : table_.Rows()) ShowRow(row);
      StartApply(picked);
    });
  });
  return true;
}

// Sends the last confirmed setting again, only to those of the last picked boxes that
// table_.NotDone returns; with none, nothing starts.
bool FleetWindow::RetryFailed() {
  if (run_.Running() || !lastSetting_) return false;
  const QStringList failed = table_.NotDone(picked_);
  if (failed.isEmpty()) return false;
  return StartApply(failed);
}

// Each box sent to has its result reset and redrawn first, so its cell reads "not sent" until it
// answers.
bool FleetWindow::StartApply(const QStringList &addresses) {
  for (const QString &a : addresses) {
    table_.SetApplied(a, {});
    ShowRow(*table_.Find(a));
  }
  applying_ = true;
  changed_ = refused_ = notAnswered_ = 0;
  // The counts were reset above, so OnProgress counts this send only.
  const bool started = run_.StartApply(addresses, *lastSetting_);
  UpdateControls();
  return started;
}

void FleetWindow::OnStatus(const QString &address, const fleet::BoxStatus &status) {
  // Cut off by Cancel: the row keeps what the box said last time.
  if (status.cancelled) return;
  table_.SetStatus(address, status, QDateTime::currentDateTimeUtc());
  (status.ok ? answering_ : notAnswering_)++;
  if (const fleet::BoxRow *row = table_.Find(address)) ShowRow(*row);
}

void FleetWindow::OnApplied(const QString &address, const fleet::ApplyResult &result) {
  // A box that was never reached counts with the boxes that did not answer.
  switch (result.outcome) {
    case fleet::ApplyOutcome::Answered:
      ++changed_;
      break;
    case fleet::ApplyOutcome::Refused:
      ++refused_;
      break;
    case fleet::ApplyOutcome::NotAnswered:
    case fleet::ApplyOutcome::NotSent:
      ++notAnswered_;
      break;
  }
  table_.SetApplied(address, result);
  if (const fleet::BoxRow *row = table_.Find(address)) ShowRow(*row);
}

void FleetWindow::OnProgress(int delivered, int total) {
  // With total at 0 the range stays 0..1, so the bar does not turn into a busy bar.
  progress_->setRange(0, std::max(total, 1));
  progress_->setValue(delivered);
  // Done means what the boxes said in this run: a box cut off by Cancel has
  // said nothing.
  const int done = applying_ ? changed_ + refused_ + notAnswered_ : answering_ + notAnswering_;
  if (applying_)
    counts_->setText(tr("%1 of %2 boxes done; %3 changed, %4 refused, %5 not answered")
                         .arg(done)
                         .arg(total)
                         .arg(changed_)
                         .arg(refused_)
                         .arg(notAnswered_));
  else
    counts_->setText(tr("%1 of %2 boxes done; %3 answering, %4 not answering")
                         .arg(done)
                         .arg(total)
                         .arg(answering_)
                         .arg(notAnswering_));
}

void FleetWindow::OnFinished(bool cancelled) {
  // The counts of what this run did, then whether it was cut short.
  OnProgress(run_.Done(), run_.Total());
  if (cancelled) counts_->setText(counts_->text() + QLatin1String("; ") + tr("cancelled"));
  FitColumns();
  UpdateControls();
}

void FleetWindow::FitColumns() {
  // Long texts stay in the tool tip: no column takes more than a sixth of the
  // window.
  view_->resizeColumnsToContents();
  // A window 1180 wide allows 196 per column; at 900 wide, 150 would be below the floor, so 160.
  const int widest = std::max(160, width() / 6);
  // The last column is left as it is: it stretches to the window's edge.
  for (int c = 0; c < kColumns - 1; ++c)
    if (view_->columnWidth(c) > widest) view_->setColumnWidth(c, widest);
}

void FleetWindow::UpdateControls() {
  const bool running = run_.Running();
  refreshButton_->setEnabled(!running);
  applyButton_->setEnabled(!running);
  retryButton_->setEnabled(!running);
  importButton_->setEnabled(!running);
  importSerialsButton_->setEnabled(!running);
  brokerButton_->setEnabled(!running);
  cancelButton_->setEnabled(running);
  if (running) {
    progress_->setRange(0, std::max(run_.Total(), 1));
    progress_->setValue(0);
    // Replaced by the counts at the first progress signal.
    counts_->setText(tr("Asking the boxes (%1)...").arg(run_.Total()));
  }
}

// Selects in the view by source row; an unknown address, or a row the filter hides (its proxy
// index is invalid), is skipped.
void FleetWindow::SelectAddresses(const QStringList &addresses) {
  QItemSelection selection;
  for (const QString &a : addresses) {
    const int r = modelRow_.value(a, -1);
    if (r < 0) continue;
    const QModelIndex index = proxy_->mapFromSource(model_->index(r, 0));
    if (index.isValid()) selection.select(index, index.siblingAtColumn(kColumns - 1));
  }
  view_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Targets, taken from kTargetRole, and sorted by fleet::SortAddresses rather than in the order the
// view shows.
QStringList FleetWindow::SelectedAddresses() const {
  QStringList out;
  for (const QModelIndex &index : view_->selectionModel()->selectedRows(kAddress))
    out << proxy_->mapToSource(index).data(kTargetRole).toString();
  fleet::SortAddresses(out);
  return out;
}

QString FleetWindow::CellText(const QString &address, int column) const {
  const int r = modelRow_.value(address, -1);
  // An address with no row gives an empty text.
  return r < 0 ? QString() : model_->item(r, column)->text();
}

void FleetWindow::onAddClicked() {
  // The edit is cleared only when a row was added, so a wrong or duplicate address stays to be
  // edited.
  if (AddAddress(addressEdit_->text())) addressEdit_->clear();
}

void FleetWindow::onImportClicked() {
  util::OpenFileDialog(
      new QFileDialog(this, tr("Import addresses"), QString(), tr("Address lists (*.txt *.list);;All files (*)")),
      [this](const QString &path) { ImportFrom(path); });
}

void FleetWindow::onAddSerialClicked() {
  if (AddSerial(addressEdit_->text())) addressEdit_->clear();
}

void FleetWindow::onImportSerialsClicked() {
  util::OpenFileDialog(new QFileDialog(this, tr("Import serial numbers"), QString(),
                                       tr("Serial number lists (*.txt *.list);;All files (*)")),
                       [this](const QString &path) { ImportSerialsFrom(path); });
}

void FleetWindow::onBrokerClicked() {
  // The broker of the boxes by serial: host, port, account and, for TLS,
  // the CA file, kept for the next time and for ruze3-cli.
  const links::BrokerSettings now = run_.Broker();
  auto *dialogPointer = new QDialog(this);
  QDialog &dialog = *dialogPointer;
  // The dialog deletes itself once closed; open() returns at once and the answer comes through
  // accepted.
  dialog.setAttribute(Qt::WA_DeleteOnClose);
  dialog.setWindowTitle(tr("Broker"));
  auto *form = new QFormLayout(&dialog);
  auto *host = new QLineEdit(now.host, &dialog);
  auto *port = new QSpinBox(&dialog);
  port->setRange(1, 65535);
  port->setValue(now.PortToUse());
  auto *user = new QLineEdit(QString::fromUtf8(now.user), &dialog);
  auto *password = new QLineEdit(QString::fromUtf8(now.password), &dialog);
  password->setEchoMode(QLineEdit::Password);
  auto *caFile = new QLineEdit(now.caFile, &dialog);
  caFile->setObjectName(QStringLiteral("edt_broker_ca"));
  caFile->setPlaceholderText(tr("None: no TLS"));
  caFile->setToolTip(tr("TLS to the broker: the certificate authorities (PEM) its certificate must be signed by"));
  auto *browse = new QPushButton(tr("Browse..."), &dialog);
  auto *caRow = new QHBoxLayout;
  caRow->addWidget(caFile, 1);
  caRow->addWidget(browse);
  form->addRow(tr("Host:"), host);
  form->addRow(tr("Port:"), port);
  form->addRow(tr("User name:"), user);
  form->addRow(tr("Password:"), password);
  form->addRow(tr("CA file:"), caRow);
  // Turning TLS on or off moves a port left at the usual one to the other
  // usual one; a port of the user's own stays.
  connect(caFile, &QLineEdit::textChanged, &dialog, [port](const QString &text) {
    // A default BrokerSettings gives the plain port; with any CA file set, it gives the TLS port.
    links::BrokerSettings usual;
    const uint16_t plain = usual.PortToUse();
    usual.caFile = QStringLiteral("tls");
    const uint16_t secure = usual.PortToUse();
    const bool tls = !text.trimmed().isEmpty();
    // A port the user typed stays; one left at the usual port follows TLS going on or off,
    // whichever direction.
    if (tls && port->value() == plain) port->setValue(secure);
    if (!tls && port->value() == secure) port->setValue(plain);
  });
  connect(browse, &QPushButton::clicked, &dialog, [dialogPointer, caFile] {
    util::OpenFileDialog(
        new QFileDialog(dialogPointer, tr("CA file"), caFile->text(), tr("Certificates (*.pem *.crt);;All files (*)")),
        [caFile](const QString &path) { caFile->setText(path); });
  });
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  connect(&dialog, &QDialog::accepted, this, [this, host, port, user, password, caFile] {
    // An empty host changes nothing, not the broker in use nor the file.
    if (host->text().trimmed().isEmpty()) return;
    util::RunGuarded([&] {
      // Host and CA file are trimmed, user name and password are kept as typed, in UTF-8; true
      // writes them to the broker file.
      SetBroker({host->text().trimmed(), static_cast<uint16_t>(port->value()), user->text().toUtf8(),
                 password->text().toUtf8(), caFile->text().trimmed()},
                true);
    });
  });
  dialog.open();
}

void FleetWindow::onExportClicked() {
  auto *dialog =
      new QFileDialog(this, tr("Export the rows shown"), QStringLiteral("boxes.csv"), tr("CSV (*.csv);;JSON (*.json)"));
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  util::OpenFileDialog(dialog, [this](const QString &path) { ExportTo(path); });
}

// For example, with A and B selected and a filter that hides B, wanted is A and B, the view
// selects A, and B is kept in selectedButHidden_; clearing the filter adds B back to wanted, so
// both show selected again.
void FleetWindow::onFilterChanged() {
  // Filtering drops hidden rows from the selection; a box stays picked
  // while the filter hides it, and shows selected again.
  QStringList wanted = SelectedAddresses() + selectedButHidden_;
  proxy_->setFilterFixedString(filter_->text());
  SelectAddresses(wanted);
  const QStringList shownList = SelectedAddresses();
  const QSet<QString> shown(shownList.begin(), shownList.end());
  // Rebuilt each time from wanted, so a box selected again while shown leaves the hidden list.
  selectedButHidden_.clear();
  for (const QString &a : wanted)
    if (!shown.contains(a)) selectedButHidden_ << a;
}

}  // namespace app
