#pragma once
// The rows the wizard's printer list shows for a print server, from what
// the box announced (or reported, when reached by typed address). Plain
// functions: no widgets, no spooler.
#include <QString>
#include <vector>

#include "protocol/AnnouncementReader.h"

namespace install {

// One row of the printer list: the model from the printer's IEEE 1284 id,
// or "unknown" when no entry yields one.
struct PrinterRow {
  QString model;
  QString ip;
  QString port;      // the box's TCP port for that printer, as text
  QString ieee1284;  // the whole id, for the driver recommendation
  bool unknown = false;
};

// The port of the "unknown" row when nothing better is known.
inline const QString kDefaultPrinterPort = QStringLiteral("9100");

// The rows for a box (see InstallWizard::AddPrinter):
// - not a JSON object, or count missing or not a number: one "unknown" row
//   on port 9100;
// - the printers read (entries 0..count-1 that are objects): one row per
//   ";"-separated piece of the id whose key, upper-cased and untrimmed, is
//   MDL or MODEL, its caption the text between the first and the second ":";
// - no row from any printer: one "unknown" row on the port of the first
//   printer that has one, else 9100.
std::vector<PrinterRow> PrinterRows(const protocol::BoxAnnouncement &box, const QString &ip);

}  // namespace install
