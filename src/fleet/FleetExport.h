#pragma once
// The fleet's rows as records: one per box, the same fields in CSV, JSON and
// ruze3-cli's table.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

#include "fleet/BoxRow.h"

namespace fleet {

// The fields of one record, in column order: address, ok, state, name,
// serial, software, link, addresses, printers, last_heard, error, and, for
// rows a setting was sent to, outcome and restart_needed.
struct Record {
  QString address;
  bool ok = false;  // the box answered (its status, or the setting)
  QString state;    // answering | not answering | not asked
  QString name, serial, software, link, addresses;
  std::vector<PrinterOnBox> printers;
  QString lastHeard;  // ISO 8601, UTC; empty when never heard
  QString error;      // why not ok
  QString outcome;    // answered | not answered | refused | not sent; empty when nothing was sent
  bool restartNeeded = false;
};

Record RecordOf(const BoxRow& row);
QString OutcomeWord(ApplyOutcome outcome);
QString StateWord(RowState state);
QString LinkWord(protocol::LinkKind link);
// "USB0:9100:HP LaserJet 1020; USB1:9101:..." (USB port, TCP port, model)
QString PrintersText(const std::vector<PrinterOnBox>& printers);

QByteArray ToJson(const std::vector<BoxRow>& rows);
QByteArray ToCsv(const std::vector<BoxRow>& rows);
// Header and rows of the same fields, for the CLI's table.
QStringList Columns(bool withOutcome);
QStringList Cells(const Record& r, bool withOutcome);

}  // namespace fleet
