/*
 * Applies the same row rules as the text-based PrinterRows, but to an announcement already read
 * into a BoxAnnouncement. The reader's isObject and count stand in for parsing. Each announced
 * printer's id is split into ";" pieces and ":" parts to find an MDL or MODEL key.
 */
#include "install/ui/PrinterRows.h"

#include <optional>

#include "util/TextConvert.h"

namespace install {

namespace {

PrinterRow Unknown(const QString &ip, const QString &port) {
  return {QStringLiteral("unknown"), ip, port, QString(), true};
}

}  // namespace

std::vector<PrinterRow> PrinterRows(const protocol::BoxAnnouncement &box, const QString &ip) {
  std::vector<PrinterRow> rows;
  // Without an object or a count, the printers are not looked at, and one unknown row on 9100 is
  // the whole answer.
  if (!box.isObject || !box.count) {
    rows.push_back(Unknown(ip, kDefaultPrinterPort));
    return rows;
  }
  std::optional<QString> firstPort;
  for (const protocol::AnnouncedPrinter &printer : box.printers) {
    if (!firstPort && !printer.port.isEmpty()) firstPort = printer.port;
    for (const QString &piece : util::StrToList(printer.ieee1284, QStringLiteral(";"))) {
      const QStringList parts = util::StrToList(piece, QStringLiteral(":"));
      if (parts.size() < 2) continue;
      // Upper-casing lets "model:X" match. Since there is no trimming, " MDL:X" does not.
      const QString key = parts[0].toUpper();
      if (key == QLatin1String("MDL") || key == QLatin1String("MODEL"))
        rows.push_back({parts[1], ip, printer.port, printer.ieee1284, false});
    }
  }
  if (rows.empty()) rows.push_back(Unknown(ip, firstPort.value_or(kDefaultPrinterPort)));
  return rows;
}

}  // namespace install
