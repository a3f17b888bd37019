#pragma once
// The printer-list text of a print server and the rows the wizard shows for
// it. A discovered box's announcement is such a text; for a box reached by
// typed address the wizard builds one from the box's system information.
// Plain functions: no widgets, no spooler.
#include <QString>
#include <optional>
#include <vector>

namespace install {

// One row of the printer list: the model from the printer's IEEE 1284 id,
// or "unknown" when no entry yields one.
struct TPrinterRow {
  QString model;
  QString ip;
  QString port;      // the box's TCP port for that printer, as text
  QString ieee1284;  // the whole id, for the driver recommendation
  bool unknown = false;
};

// The port of the "unknown" row when nothing better is known.
inline const QString kDefaultPrinterPort = QStringLiteral("9100");

// The rows for a printer-list text (see TInstallWizard::AddPrinter):
// - empty text: no rows;
// - not a JSON object, or count missing or not a number: one "unknown" row
//   on port 9100;
// - entries 0..count-1 of "printer" (as many as the text holds): one row per
//   ";"-separated piece whose key, upper-cased and untrimmed, is MDL or
//   MODEL, its caption the text between the first and the second ":";
// - no row from any entry: one "unknown" row on the port of the first entry
//   that has one, else 9100.
std::vector<TPrinterRow> PrinterRows(const QString& text, const QString& ip);

// The server name of an announcement: nullopt when the text is not a JSON
// object with a readable "name".
std::optional<QString> AnnouncedName(const QString& text);

struct TServerEntry {
  QString name;
  QString printerList;  // the printer-list text
};

// Builds the printer-list text from a get_system_info reply: name, the
// number of USB ports whose "info" is not empty (in quotes, as the box's
// own announcements may give it), and one {"ieee1284","port"} object per
// such port in the order usb0..usb3. Every value is JSON-escaped, so a
// quote or backslash in a printer's id cannot break the text. A reply that
// is not a JSON object with a name raises Json::JsonError.
TServerEntry ServerFromSystemInfo(const QString& reply);

// text as a JSON string literal, quotes included.
QString JsonString(const QString& text);

}  // namespace install
