/*
 * Keeps the fleet's rows in a vector in the order they were added, with a hash from target text to
 * row index. Add is the only place that adds rows and it never removes one, so each index stays
 * valid. Merge and SetStatus fill in what was heard or read, SetApplied and ClearApplied record
 * the last setting's outcome, and NotDone reads that outcome back.
 */
#include "fleet/FleetTable.h"

#include "fleet/BoxTarget.h"

namespace fleet {

bool FleetTable::Add(const QString& address) {
  if (index_.contains(address)) return false;
  // The index is taken before push_back, so it is the position the new row lands at.
  index_.insert(address, rows_.size());
  BoxRow row;
  // A target that SerialOf reads as a serial makes an Internet row with the serial and an empty
  // address; any other text is kept as the address.
  if (const auto serial = SerialOf(address)) {
    row.serial = *serial;
    row.link = protocol::LinkKind::Internet;
  } else {
    row.address = address;
  }
  rows_.push_back(std::move(row));
  return true;
}

void FleetTable::Merge(const std::vector<HeardBox>& heard) {
  for (const HeardBox& h : heard) {
    Add(h.address);
    // Cannot be null: Add has just made sure a row exists for this address.
    BoxRow& row = *Row(h.address);
    // A name already known, from the box's status or an earlier hearing, is not replaced by a
    // heard one.
    if (row.name.isEmpty()) row.name = h.name;
    // Only a later time replaces the stored one, so heard lists handed over out of order do not
    // move it back.
    if (!row.lastHeard.isValid() || h.heardAt > row.lastHeard) row.lastHeard = h.heardAt;
  }
}

void FleetTable::SetStatus(const QString& address, const BoxStatus& status, const QDateTime& at) {
  BoxRow* row = Row(address);
  if (!row) return;
  // A failed status changes only the state and reason; name, software and printers keep their last
  // good values.
  if (!status.ok) {
    row->state = RowState::NotAnswering;
    row->reason = status.reason;
    return;
  }
  row->state = RowState::Answering;
  row->reason.clear();
  row->name = status.name;
  // A row by serial keeps the serial it is asked by.
  if (row->link != protocol::LinkKind::Internet) row->serial = status.serial;
  row->software = status.software;
  row->printers = status.printers;
  // An empty address list keeps the addresses from before.
  if (!status.addresses.isEmpty()) row->addresses = status.addresses;
  row->lastHeard = at;
}

void FleetTable::SetApplied(const QString& address, const ApplyResult& result) {
  if (BoxRow* row = Row(address)) row->applied = result;
}

void FleetTable::ClearApplied() {
  for (BoxRow& row : rows_) row.applied.reset();
}

const BoxRow* FleetTable::Find(const QString& address) const {
  const auto it = index_.constFind(address);
  // The pointer is into rows_ and becomes invalid when a later Add makes the vector reallocate.
  return it == index_.constEnd() ? nullptr : &rows_[*it];
}

BoxRow* FleetTable::Row(const QString& address) {
  const auto it = index_.constFind(address);
  return it == index_.constEnd() ? nullptr : &rows_[*it];
}

QStringList FleetTable::Addresses() const {
  QStringList out;
  out.reserve(static_cast<qsizetype>(rows_.size()));
  // Rows by serial add an empty address here; Targets gives their "@SERIAL" form instead.
  for (const BoxRow& row : rows_) out << row.address;
  return out;
}

QStringList FleetTable::Targets() const {
  QStringList out;
  out.reserve(static_cast<qsizetype>(rows_.size()));
  for (const BoxRow& row : rows_) out << TargetOf(row);
  return out;
}

QStringList FleetTable::NotDone(const QStringList& addresses) const {
  QStringList out;
  for (const QString& a : addresses) {
    const BoxRow* row = Find(a);
    // Boxes a cancel kept from being sent to count as not done, too.
    if (row && row->applied && row->applied->outcome != ApplyOutcome::Answered) out << a;
  }
  return out;
}

}  // namespace fleet
