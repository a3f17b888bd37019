/*
 * Splits an IEEE 1284 device id at semicolons and keeps the first value it sees for each of
 * manufacturer, model and command set; a piece without a colon is skipped.
 */
#include "protocol/DeviceId.h"

DeviceId ParseDeviceId(const QString &ieee1284) {
  DeviceId id;
  for (const QString &piece : ieee1284.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const qsizetype colon = piece.indexOf(QLatin1Char(':'));
    if (colon < 0) continue;
    const QString key = piece.left(colon).trimmed().toUpper();
    const QString value = piece.mid(colon + 1).trimmed();
    // A later key for a field that is already filled is ignored, so "MFG:A;MANUFACTURER:B" gives
    // manufacturer A.
    if ((key == QLatin1String("MFG") || key == QLatin1String("MANUFACTURER")) && id.manufacturer.isEmpty())
      id.manufacturer = value;
    else if ((key == QLatin1String("MDL") || key == QLatin1String("MODEL")) && id.model.isEmpty())
      id.model = value;
    else if ((key == QLatin1String("CMD") || key == QLatin1String("COMMAND SET")) && id.commands.isEmpty())
      for (const QString &c : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) id.commands.append(c.trimmed());
  }
  return id;
}
