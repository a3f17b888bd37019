#pragma once
// Which driver of the catalogue suits a printer, from the model name the
// box reports and the printer's IEEE 1284 device id. Printer set-up tools
// cannot see that id through a print server; the box hands it to us.
#include <QString>
#include <QStringList>
#include <vector>

#include "install/PrinterCatalogue.h"

struct TDeviceId {
  QString manufacturer;  // MFG or MANUFACTURER
  QString model;         // MDL or MODEL
  QStringList commands;  // CMD or COMMAND SET, split at ","
};

// Reads "KEY:value;" pairs; keys ignore case and surrounding blanks.
TDeviceId ParseDeviceId(const QString& ieee1284);

enum class TDriverFit {
  None,
  Exact,    // same name, or the driver's device id names the same maker and model
  Close,    // same maker, and the same model or the model series it belongs to
  Generic,  // a generic driver for a page description language the printer speaks
};

struct TDriverRecommendation {
  int index = -1;  // into the catalogue given, -1 when nothing fits
  TDriverFit fit = TDriverFit::None;
};

// Lower case, the maker's common aliases folded ("Hewlett-Packard" -> "hp"),
// punctuation to blanks, blanks collapsed.
QString NormalizeMake(const QString& make);
// Lower case, punctuation to blanks, the maker's name and driver words
// ("series", "pcl 6", "postscript", "cups", a version) dropped.
QString NormalizeModel(const QString& model, const QString& make);

// First an entry named exactly as printerModel; else one whose device id
// names the same maker and model; else one of the same maker whose model
// equals the printer's or is the series it begins with (the longest wins);
// else a generic PostScript driver, then a generic PCL one, when the
// printer's command set has that language.
TDriverRecommendation RecommendDriver(const std::vector<TModel>& catalogue, const QString& printerModel,
                                      const QString& ieee1284);

QString DriverFitText(TDriverFit fit);  // "exact", "close", "generic", "none"
