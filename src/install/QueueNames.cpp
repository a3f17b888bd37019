/*
 * Derives queue names from names people see. QueueNameFor maps a printer's name onto letters,
 * digits, "_" and "-", collapsing every other run into one "_" and capping the result at 127 UTF-8
 * bytes. PrinterNameOfDriver strips a driver's description of itself and then any trailing
 * printer-language words. Both are plain string functions with no shared state.
 */
#include "QueueNames.h"

#include <QStringList>

namespace install {

QString QueueNameFor(const QString& printerName) {
  QString out;
  // Each other character adds "_" only when out does not already end in one, so "HP LaserJet
  // 4250!" becomes "HP_LaserJet_4250_" before the trims below.
  for (QChar c : printerName.trimmed()) {
    if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-')) {
      out += c;
    } else if (!out.endsWith(QLatin1Char('_'))) {
      out += QLatin1Char('_');
    }
  }
  while (out.startsWith(QLatin1Char('_'))) out.remove(0, 1);
  while (out.endsWith(QLatin1Char('_'))) out.chop(1);
  // The cap counts UTF-8 bytes, not characters. When the last unit is a low surrogate, two units
  // are chopped so no half character is left. A name of punctuation only ends empty and becomes
  // "printer".
  constexpr int kMaxBytes = 127;
  while (out.toUtf8().size() > kMaxBytes) out.chop(out.at(out.size() - 1).isLowSurrogate() ? 2 : 1);
  while (out.endsWith(QLatin1Char('_'))) out.chop(1);
  return out.isEmpty() ? QStringLiteral("printer") : out;
}

QString PrinterNameOfDriver(const QString& driverName) {
  QString name = driverName.simplified();
  // What the driver says of itself follows the printer's name: its program
  // ("using brlaser v6", "Foomatic/hpijs"), its version ("- CUPS+Gutenprint
  // v5.3.4", ", hpcups 3.22.10") and remarks in brackets ("(recommended)").
  for (const char* marker : {" (", " [", " using ", ", ", " - ", " Foomatic/", " CUPS+"}) {
    // Requiring at > 0 means a marker at the very start never empties the name. Each marker cuts
    // the already shortened name, so "HP LaserJet 4250 Postscript (recommended)" becomes "HP
    // LaserJet 4250 Postscript".
    const qsizetype at = name.indexOf(QLatin1String(marker), 0, Qt::CaseInsensitive);
    if (at > 0) name.truncate(at);
  }
  // The printer language the driver speaks, last.
  static const QStringList kLanguages = {QStringLiteral("postscript"), QStringLiteral("ps"),   QStringLiteral("ps3"),
                                         QStringLiteral("pcl"),        QStringLiteral("pcl5"), QStringLiteral("pcl5e"),
                                         QStringLiteral("pcl5c"),      QStringLiteral("pcl6"), QStringLiteral("pxl"),
                                         QStringLiteral("br-script3"), QStringLiteral("kpdl")};
  QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  while (words.size() > 1 && kLanguages.contains(words.last().toLower())) words.removeLast();
  const QString cut = words.join(QLatin1Char(' '));
  return cut.isEmpty() ? driverName.simplified() : cut;
}

}  // namespace install
