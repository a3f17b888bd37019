// Recommending a driver from the model name and the IEEE 1284 id the box
// reports, against a catalogue shaped like the spooler's list.
#include <gtest/gtest.h>

#include "install/DriverMatch.h"

namespace {

PrinterModel Driver(const char *make, const char *name, const char *deviceId) {
  PrinterModel m;
  m.company = QString::fromUtf8(make);
  m.name = m.displayName = QString::fromUtf8(name);
  m.deviceId = QString::fromUtf8(deviceId);
  m.driverRef = QStringLiteral("drv:///") + m.name;
  m.source = DriverSource::Spooler;
  return m;
}

}  // namespace

// The field "what" labels failures. model and id go to RecommendDriver, index is the expected
// catalogue position (-1 for no driver) and fit is the expected DriverFit.
struct RecommendationCase {
  const char *what;
  const char *model;
  const char *id;
  int index;
  DriverFit fit;
};

// All cases share one catalogue. Both expectations carry the case's label, so each failure names
// its case, and fits are compared through DriverFitText.
void ExpectRecommendations(const std::vector<PrinterModel> &catalogue,
                           std::initializer_list<RecommendationCase> cases) {
  for (const RecommendationCase &c : cases) {
    const DriverRecommendation r = RecommendDriver(catalogue, QString::fromUtf8(c.model), QString::fromUtf8(c.id));
    EXPECT_EQ(r.index, c.index) << c.what;
    EXPECT_EQ(DriverFitText(r.fit), DriverFitText(c.fit)) << c.what;
  }
}

// The expected parse matches keys in long form, as in a, and short lowercase form, as in b. Keys
// and values are trimmed, and the command list is split on commas with the spaces around items
// dropped.
TEST(DriverMatch, ParsesDeviceIds) {
  const DeviceId a =
      ParseDeviceId(QStringLiteral("MANUFACTURER:Hewlett-Packard;COMMAND SET:PJL, PCL "
                                   ",POSTSCRIPT;MODEL:HP LaserJet 4250;"));
  EXPECT_EQ(a.manufacturer, QStringLiteral("Hewlett-Packard"));
  EXPECT_EQ(a.model, QStringLiteral("HP LaserJet 4250"));
  EXPECT_EQ(a.commands, (QStringList{"PJL", "PCL", "POSTSCRIPT"}));
  // Padding around keys, an entry without a colon, an empty entry and an empty CMD value must not
  // stop the parse; the empty CMD gives an empty list.
  const DeviceId b = ParseDeviceId(QStringLiteral(" mfg : Acme ;mdl:L80;junk;;cmd:"));
  EXPECT_EQ(b.manufacturer, QStringLiteral("Acme"));
  EXPECT_EQ(b.model, QStringLiteral("L80"));
  EXPECT_TRUE(b.commands.isEmpty());
}

TEST(DriverMatch, RecommendsByNameIdSeriesThenLanguage) {
  const std::vector<PrinterModel> catalogue = {
      Driver("Generic", "Generic PCL Laser Printer", "CMD:PCL;"),  // 0
      Driver("Generic", "Generic PostScript Printer", "CMD:PS;"),  // 1
      Driver("HP", "HP LaserJet Series PCL 4/5",
             "MFG:HP;MDL:HP LaserJet;CMD:PCL;"),          // 2
      Driver("HP", "HP LaserJet Series PCL 6 CUPS", ""),  // 3
      Driver("HP", "HP Color LaserJet CM3530 MFP PDF",
             "MFG:Hewlett-Packard;CMD:PJL,PCLXL,PDF,POSTSCRIPT;MDL:HP Color "
             "LaserJet CM3530 MFP;"),                  // 4
      Driver("Zebra", "Zebra ZPL Label Printer", ""),  // 5
      Driver("HP", "HP DesignJet 600 pcl, 1.0", ""),   // 6
      Driver("Epson", "Epson 24-Pin Series", ""),      // 7
      Driver("HP", "HP LaserJet 4200 Postscript (recommended)",
             "MFG:HP;MDL:HP LaserJet 4200;"),                    // 8
      Driver("HP", "HP LaserJet Pro M404-M405 Postscript", ""),  // 9
      Driver("Lexmark", "Lexmark CX310 Foomatic/Postscript",
             "MFG:Lexmark;MDL:Lexmark CX310 Series;"),  // 10
  };
  // A model match counts only when the driver writes a language in the id's command set: entry 4
  // fits Exact with PCLXL listed, but falls to generic PCL entry 0 when only PCL is listed. A
  // model inside the numeric range in entry 9's name fits Close, and one outside falls to generic
  // PostScript entry 1. An empty model leaves the id's MDL to do the matching, PostScript beats
  // PCL when both are spoken, and a language no entry speaks gives -1 with DriverFit::None.
  ExpectRecommendations(
      catalogue,
      {
          {"name equal to a driver's name", "Zebra ZPL Label Printer", "", 5, DriverFit::Exact},
          {"device id names the same maker (alias) and model", "Color LaserJet CM3530 MFP",
           "MFG:HP;MDL:HP Color LaserJet CM3530 MFP;CMD:PJL,PCLXL;", 4, DriverFit::Exact},
          {"the same model, but its driver writes languages the printer does "
           "not speak",
           "Color LaserJet CM3530 MFP", "MFG:HP;MDL:HP Color LaserJet CM3530 MFP;CMD:PCL;", 0, DriverFit::Generic},
          {"a maker's series without a model number is no fit", "HP LaserJet 1020",
           "MFG:Hewlett-Packard;MDL:HP LaserJet 1020;CMD:PCL;", 0, DriverFit::Generic},
          {"a variant of the driver's model number", "HP LaserJet 4200dtn",
           "MFG:HP;MDL:HP LaserJet 4200dtn;CMD:PCL,POSTSCRIPT;", 8, DriverFit::Close},
          {"a model within the driver's range", "HP LaserJet Pro M404dn",
           "MFG:HP;MDL:HP LaserJet Pro M404dn;CMD:POSTSCRIPT;", 9, DriverFit::Close},
          {"variant letters and family words after the base model's number", "",
           "MFG:Lexmark International;MDL:Lexmark CX310dn Color "
           "MFP;CMD:PCLXL,POSTSCRIPT;",
           10, DriverFit::Close},
          {"another number with letters and family words", "", "MFG:Lexmark;MDL:CX3100dn MFP;CMD:POSTSCRIPT;", 1,
           DriverFit::Generic},
          {"outside the range", "HP LaserJet Pro M406dn", "MFG:HP;MDL:HP LaserJet Pro M406dn;CMD:POSTSCRIPT;", 1,
           DriverFit::Generic},
          {"same model once driver words and version are dropped", "DesignJet 600", "MFG:HP;MDL:DesignJet 600;", 6,
           DriverFit::Exact},
          {"same model by maker and name without an id, \"Series\" ignored", "Epson 24-Pin",
           "MFG:EPSON;MDL:24-Pin;CMD:ESC/P;", 7, DriverFit::Exact},
          {"unknown model that speaks PostScript and PCL: PostScript first", "Mystery 9",
           "MFG:Nobody;MDL:Mystery 9;CMD:PJL,PCL,POSTSCRIPT;", 1, DriverFit::Generic},
          {"unknown model that speaks PCL only", "Mystery 7", "MFG:Nobody;MDL:Mystery 7;COMMAND SET:PCL5E,PCL;", 0,
           DriverFit::Generic},
          {"other maker's series of the same name does not count; ZPL goes to "
           "the ZPL label driver",
           "LaserJet 5", "MFG:Acme;MDL:LaserJet 5;CMD:ZPL;", 5, DriverFit::Generic},
          {"a language no driver speaks: the user chooses", "Dot 9", "MFG:Acme;MDL:Dot 9;CMD:ESC/P;", -1,
           DriverFit::None},
          {"nothing usable", "unknown", "", -1, DriverFit::None},
      });
}

// Drivers named as the Debian collection names them.
TEST(DriverMatch, RealDriverNamesAndPreferences) {
  // Entry names carry tails the matcher must cut or weigh: version numbers, collection names after
  // a dash or comma, slash-separated driver paths and a (recommended) mark.
  const std::vector<PrinterModel> catalogue = {
      Driver("Brother", "Brother HL-L2350DW Foomatic/hl1250", ""),           // 0
      Driver("Brother", "Brother HL-L2350DW series, using brlaser v6", ""),  // 1
      Driver("Epson", "Epson ET-2750 Series - CUPS+Gutenprint v5.3.4", ""),  // 2
      Driver("Canon", "Canon PIXMA MG3600 - CUPS+Gutenprint v5.3.4", ""),    // 3
      Driver("HP", "HP LaserJet 1020 Foomatic/foo2zjs-z1 (recommended)",
             ""),                                                // 4
      Driver("HP", "HP LaserJet 1020 Foomatic/foo2zjs-z1", ""),  // 5
      Driver("Zebra", "Zebra ZPL Label Printer", ""),            // 6
      Driver("Zebra", "Zebra EPL2 Label Printer", ""),           // 7
      Driver("Generic", "Generic PCL 6/PCL XL Printer Foomatic/pxlcolor",
             "MFG:Generic;CMD:PCLXL;"),  // 8
      Driver("Generic", "Generic PCL 5 Printer Foomatic/ljet4",
             "MFG:Generic;CMD:PCL5;"),                                // 9
      Driver("HP", "HP LaserJet Pro M404-M405, hpcups 3.22.10", ""),  // 10
  };
  // Every model string is empty, so matching rests on the id alone. The id's model lacks the dash
  // in entry 1's name, so separators must be ignored. Of two entries for one model, the expected
  // winner is the plain one over the slash-path one, or the recommended one over its twin. A
  // family word only in the driver name lowers the fit to Close. Label printers go by ZPL or EPL2,
  // and PCL XL is preferred over PCL 5.
  ExpectRecommendations(
      catalogue,
      {
          {"separators ignored, brlaser before Foomatic", "", "MFG:Brother;CMD:PJL,PCL,PCLXL,URF;MDL:HLL2350DW series;",
           1, DriverFit::Exact},
          {"Gutenprint's suffix cut off", "", "MFG:EPSON;CMD:ESCPL2,BDC,D4,ESCPR7;MDL:ET-2750 Series;CLS:PRINTER;", 2,
           DriverFit::Exact},
          {"the driver names the family too", "", "MFG:Canon;CMD:BJL,BJRaster3,BSCCe;MDL:MG3600 series;", 3,
           DriverFit::Close},
          {"the recommended one of two", "", "MFG:Hewlett-Packard;MDL:HP LaserJet 1020;CMD:ZJS;", 4, DriverFit::Exact},
          {"hpcups' suffix cut off", "", "MFG:HP;MDL:HP LaserJet Pro M404-M405;CMD:PJL,PCL,POSTSCRIPT;", 10,
           DriverFit::Exact},
          {"label printer by its language", "", "MFG:Zebra Technologies;CMD:ZPL;MDL:ZTC GK420d;", 6,
           DriverFit::Generic},
          {"EPL label printer", "", "MFG:Zebra;CMD:EPL2;MDL:LP 2844;", 7, DriverFit::Generic},
          {"PCL XL before PCL 5", "", "MFG:Kyocera Mita;MDL:FS-1040;CMD:PCLXL,PCL5E,PJL;", 8, DriverFit::Generic},
          {"PCL 5 only", "", "MFG:Nobody;MDL:Laser 5;CMD:PCL5E;", 9, DriverFit::Generic},
      });
}

// The expected results show NormalizeMake folding long maker forms and company suffixes into one
// short lowercase word. NormalizeModel drops a leading maker word in either spelling, series and
// language words, tails after a comma or dash and the (recommended) mark, lowercases the rest, and
// turns dashes into spaces: "Kyocera FS-1040" becomes "fs 1040".
TEST(DriverMatch, NormalizesMakesAndModels) {
  struct Case {
    const char *make;
    const char *model;
    const char *wantMake;
    const char *wantModel;
  };
  const Case cases[] = {
      {"Hewlett-Packard", "HP LaserJet Series PCL 6 CUPS", "hp", "laserjet"},
      {"HP", "Hewlett-Packard LaserJet 4250 PS", "hp", "laserjet 4250"},
      {"OKI DATA", "OKI C5600, 1.2.3", "oki", "c5600"},
      {"Zebra", "Zebra ZPL Label Printer", "zebra", "zpl label printer"},
      {"Zebra Technologies", "ZTC GK420d", "zebra", "ztc gk420d"},
      {"Brother Industries, Ltd.", "Brother HL-L2350DW series, using brlaser v6", "brother", "hl l2350dw"},
      {"Kyocera Mita", "Kyocera FS-1040", "kyocera", "fs 1040"},
      {"Canon Inc.", "Canon PIXMA MG3600 - CUPS+Gutenprint v5.3.4", "canon", "pixma mg3600"},
      {"Oki Data Corp", "OKI B432 (recommended)", "oki", "b432"},
  };
  // Each model is normalized with its raw make, so the second case checks that a leading maker
  // word spelled differently from the given make is still dropped.
  for (const Case &c : cases) {
    EXPECT_EQ(NormalizeMake(QString::fromUtf8(c.make)), QString::fromUtf8(c.wantMake)) << c.make;
    EXPECT_EQ(NormalizeModel(QString::fromUtf8(c.model), QString::fromUtf8(c.make)), QString::fromUtf8(c.wantModel))
        << c.model;
  }
}
