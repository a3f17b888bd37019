#pragma once
// The names a queue gets: shell-safe, from the printer rather than from its
// driver.
#include <QString>

namespace install {

// A queue name for a printer's name in the spooler's safe characters:
// letters, digits, "_" and "-"; every other run of characters becomes one
// "_", at most 127 bytes, never empty. Such a name needs no quoting in a
// shell ("lp -d HP_LaserJet_4250").
QString QueueNameFor(const QString& printerName);
// The printer's name a driver's name stands for, without the driver's own
// words: "HP LaserJet 4250 Postscript (recommended)" -> "HP LaserJet 4250",
// "Brother HL-L2360D series using brlaser v6" -> "Brother HL-L2360D series".
QString PrinterNameOfDriver(const QString& driverName);

}  // namespace install
