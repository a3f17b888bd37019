#pragma once
// The fleet window: every box heard or added in one table, their status
// asked all at once, one setting sent to the boxes picked, export and
// import. The work is the fleet engine's (src/fleet); this window shows it
// and asks the user.
#include <QDialog>
#include <QHash>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "fleet/FleetRun.h"
#include "fleet/FleetSetting.h"
#include "fleet/FleetTable.h"
#include "fleet/HeardBoxes.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;

namespace app {

class FleetWindow : public QDialog {
  Q_OBJECT
 public:
  // heard: the boxes heard announcing, asked again at every refresh.
  FleetWindow(QWidget* parent, std::function<std::vector<fleet::HeardBox>()> heard);
  ~FleetWindow() override;

  // The actions behind the buttons, for the buttons and for tests.
  void RefreshAll();
  void CancelRun();
  bool AddAddress(const QString& address);
  bool ImportFrom(const QString& path);
  // A box through the broker, by its serial number; a file of serials.
  bool AddSerial(const QString& serial);
  bool ImportSerialsFrom(const QString& path);
  // The broker of the boxes by serial, for the runs from now on; kept in
  // the settings file (fleet/BrokerFile) when save.
  void SetBroker(const links::BrokerSettings& broker, bool save);
  // The rows shown (a filter narrows it), in their order: JSON for *.json, CSV otherwise.
  bool ExportTo(const QString& path);
  // Asks the user to confirm the preview, and sends the chosen setting to
  // the selected boxes on OK; false when nothing is asked (no box selected,
  // a setting that cannot be sent, a run going on).
  bool ApplyToSelected();
  bool RetryFailed();

  // Rows by target: an address, or "@SERIAL" for a box through the broker
  // (fleet/BoxTarget.h).
  void SelectAddresses(const QStringList& addresses);
  QStringList SelectedAddresses() const;
  // The row's text in a column as shown (column: kColumn... below).
  QString CellText(const QString& address, int column) const;

  const fleet::FleetTable& Table() const { return table_; }
  fleet::FleetRun& Run() { return run_; }

  enum Column { kName, kSerial, kAddress, kFirmware, kLink, kPrinters, kState, kLastHeard, kOutcome, kColumns };

 private:
  void onRefreshAllClicked() { RefreshAll(); }
  void onCancelClicked() { CancelRun(); }
  void onAddClicked();
  void onImportClicked();
  void onAddSerialClicked();
  void onImportSerialsClicked();
  void onBrokerClicked();
  void onExportClicked();
  void onApplyClicked() { ApplyToSelected(); }
  void onRetryClicked() { RetryFailed(); }
  void onFilterChanged();

  void OnStatus(const QString& address, const fleet::BoxStatus& status);
  void OnApplied(const QString& address, const fleet::ApplyResult& result);
  void OnProgress(int done, int total);
  void OnFinished(bool cancelled);
  bool StartApply(const QStringList& addresses);
  bool AddRows(const QStringList& targets, int& added);
  void MergeHeard();
  void ShowRow(const fleet::BoxRow& row);
  void UpdateControls();
  void FitColumns();
  std::optional<fleet::FleetSetting> ChosenSetting();

  std::function<std::vector<fleet::HeardBox>()> heard_;
  fleet::FleetTable table_;
  fleet::FleetRun run_;
  QHash<QString, int> modelRow_;   // address → row of model_ (rows are only added)
  QStringList picked_;             // the boxes the last setting went to
  QStringList selectedButHidden_;  // selected rows the filter hides, selected again when shown
  std::optional<fleet::FleetSetting> lastSetting_;
  // What the run going on, or the last one, did: its own counts only.
  bool applying_ = false;
  int answering_ = 0, notAnswering_ = 0;
  int changed_ = 0, refused_ = 0, notAnswered_ = 0;

  QLineEdit* filter_ = nullptr;
  QLineEdit* addressEdit_ = nullptr;
  QPushButton* addButton_ = nullptr;
  QPushButton* importButton_ = nullptr;
  QPushButton* addSerialButton_ = nullptr;
  QPushButton* importSerialsButton_ = nullptr;
  QPushButton* brokerButton_ = nullptr;
  QPushButton* exportButton_ = nullptr;
  QTableView* view_ = nullptr;
  QStandardItemModel* model_ = nullptr;
  QSortFilterProxyModel* proxy_ = nullptr;
  QPushButton* refreshButton_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* counts_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QComboBox* settingKind_ = nullptr;
  QLineEdit* settingValue_ = nullptr;
  QPushButton* applyButton_ = nullptr;
  QPushButton* retryButton_ = nullptr;
  QPushButton* closeButton_ = nullptr;
};

}  // namespace app
