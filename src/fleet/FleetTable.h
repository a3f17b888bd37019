#pragma once
// The rows of the fleet, one per address or serial (fleet/BoxTarget.h):
// boxes heard, added or imported, with what the last status and the last
// setting brought back. Rows are found by their target.
#include <QHash>
#include <QStringList>
#include <vector>

#include "fleet/BoxRow.h"
#include "fleet/HeardBoxes.h"

namespace fleet {

class FleetTable {
 public:
  // Adds a row for the target (an address, or "@SERIAL" for a box through
  // the broker) unless it has one; true when added.
  bool Add(const QString& address);
  // Adds the boxes heard, and notes when each was heard and its name
  // (until the box itself says otherwise).
  void Merge(const std::vector<HeardBox>& heard);

  void SetStatus(const QString& address, const BoxStatus& status, const QDateTime& at);
  void SetApplied(const QString& address, const ApplyResult& result);
  // Clears the last setting's outcomes (before a new setting is sent).
  void ClearApplied();

  const std::vector<BoxRow>& Rows() const { return rows_; }
  const BoxRow* Find(const QString& address) const;
  QStringList Addresses() const;
  // Every row's target, in row order: what a run over every row is given.
  QStringList Targets() const;
  // The addresses among these whose last setting did not take (not answered,
  // refused, or not sent): "try the failed ones again".
  QStringList NotDone(const QStringList& addresses) const;

 private:
  BoxRow* Row(const QString& address);

  std::vector<BoxRow> rows_;
  QHash<QString, std::size_t> index_;
};

}  // namespace fleet
