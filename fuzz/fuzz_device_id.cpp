// A printer's IEEE 1284 id as the box reports it: the split into maker,
// model and command set, and the driver recommendation over a small
// catalogue of real shapes. The recommendation must point into the
// catalogue or nowhere.
#include <cstdint>
#include <vector>

#include "FuzzInput.h"
#include "install/DriverMatch.h"

namespace {

std::vector<PrinterModel> Catalogue() {
  const struct {
    const char *company;
    const char *name;
    const char *id;
  } rows[] = {
      {"HP", "HP LaserJet Pro M404", "MFG:HP;MDL:HP LaserJet Pro M404;CMD:PCL,PJL,POSTSCRIPT;"},
      {"Brother", "Brother HL-L2350DW series", "MFG:Brother;MDL:HL-L2350DW series;CMD:PJL,PCL,PCLXL;"},
      {"Epson", "Epson ET-2750 Series", ""},
      {"Generic", "Generic PostScript Printer", "MFG:Generic;MDL:PostScript Printer;CMD:POSTSCRIPT;"},
      {"Generic", "Generic PCL 6/PCL XL Printer", "MFG:Generic;MDL:PCL 6/PCL XL Printer;CMD:PCL,PCLXL;"},
      {"Zebra", "Zebra ZPL Label Printer", "MFG:Zebra;CMD:ZPL;"},
  };
  std::vector<PrinterModel> out;
  for (const auto &r : rows) {
    PrinterModel m;
    m.company = QString::fromLatin1(r.company);
    m.name = QString::fromLatin1(r.name);
    m.displayName = m.name;
    m.deviceId = QString::fromLatin1(r.id);
    out.push_back(m);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const std::vector<PrinterModel> catalogue = Catalogue();
  const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
  const DeviceId id = ParseDeviceId(text);
  (void)NormalizeMake(id.manufacturer);
  (void)NormalizeModel(id.model, id.manufacturer);
  const DriverRecommendation r = RecommendDriver(catalogue, id.model, text);
  fuzz::Check(r.index >= -1 && r.index < int(catalogue.size()));
  fuzz::Check((r.index < 0) == (r.fit == DriverFit::None));
  return 0;
}
