#pragma once
// Which driver of the catalogue suits a printer, from the model name the
// box reports and the printer's IEEE 1284 device id. Printer set-up tools
// cannot see that id through a print server; the box hands it to us.
#include <QString>
#include <QStringList>
#include <vector>

#include "install/PrinterCatalogue.h"
#include "protocol/DeviceId.h"

enum class DriverFit {
  None,
  Exact,    // same name, or the driver's device id names the same maker and model
  Close,    // same maker, and the same model or the model series it belongs to
  Generic,  // a generic driver for a page description language the printer
            // speaks
};

struct DriverRecommendation {
  int index = -1;  // into the catalogue given, -1 when nothing fits
  DriverFit fit = DriverFit::None;
};

// Lower case, the maker's common aliases folded ("Hewlett-Packard" -> "hp"),
// punctuation to blanks, blanks collapsed.
QString NormalizeMake(const QString &make);
// Lower case, punctuation to blanks, the maker's name and driver words
// ("series", "pcl 6", "postscript", "cups", a version) dropped.
QString NormalizeModel(const QString &model, const QString &make);

// First an entry named exactly as printerModel; else one of the same maker
// and model, by its device id, its name or the spooler's own match
// (spoolerMatches: the ppd-names CUPS-Get-PPDs with ppd-device-id gave);
// else a close one of the same maker: the model within the driver's name
// ("Expression ET-2750 EcoTank"), within its range ("M404-M405"), or the
// numbered series it begins with; else a generic driver for the richest
// language the printer speaks (PostScript, PCL XL, PCL 5, PCL 3), or a
// label driver for ZPL, EPL and CPCL. A driver that writes a language the
// printer's command set lacks is never chosen; among the exact ones, one
// whose language the printer names comes first.
DriverRecommendation RecommendDriver(const std::vector<PrinterModel> &catalogue, const QString &printerModel,
                                     const QString &ieee1284, const QStringList &spoolerMatches = {});

QString DriverFitText(DriverFit fit);  // "exact", "close", "generic", "none"
