// The recommendation against Debian's real driver collection, served by a
// private cupsd: real printers' device ids must get a driver of the right
// family, one whose programs are installed, or none when nothing fits.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>

#include "CupsFixture.h"
#include "install/CupsThread.h"
#include "install/DriverMatch.h"
#include "install/DriverPrograms.h"
#include "install/SpoolerDrivers.h"

using namespace install;

namespace {

// kind only labels failure messages, and ieee1284 is the device id the printer reports. fit is the
// grade expected, and it is compared as text.
struct RealPrinter {
  const char *kind;
  const char *ieee1284;
  const char *family;  // a pattern the chosen driver's name matches; nullptr:
                       // nothing fits
  DriverFit fit;
};

// Short aliases keep each table row on a few lines.
constexpr DriverFit kExact = DriverFit::Exact, kClose = DriverFit::Close, kGeneric = DriverFit::Generic,
                    kNone = DriverFit::None;

// Each family pattern is searched for anywhere in the chosen driver's name, and a leading ^ ties
// it to the start. For example, "hpcups" matches any driver name that contains that word.
const RealPrinter kPrinters[] = {
    // Laser printers
    {"HP laser, a driver for a model range", "MFG:HP;MDL:HP LaserJet Pro M404dn;CMD:PJL,PCL,PCLXL,POSTSCRIPT,URF;",
     "^HP LaserJet Pro M404-M405 Postscript", kClose},
    {"HP laser the spooler's ids know", "MFG:HP;MDL:HP LaserJet M402dn;CMD:PJL,PCL,PCLXL,POSTSCRIPT;",
     "^HP LaserJet Pro M402-M403 Postscript", kExact},
    {"Brother laser without its own driver", "MFG:Brother;CMD:PJL,PCL,PCLXL,URF;MDL:HL-L2350DW series;",
     "^Generic PCL 6/PCL XL", kGeneric},
    {"Brother laser served by brlaser", "MFG:Brother;CMD:PJL,PCL,PCLXL;MDL:HL-L2340D series;", "using brlaser", kExact},
    {"Lexmark PostScript laser, a Foomatic PostScript driver",
     "MFG:Lexmark "
     "International;CMD:PJL,PCL,PCLXL,POSTSCRIPT,PDF;MDL:MS310dn;CLS:PRINTER;",
     "^Lexmark MS310dn Foomatic/Postscript", kExact},
    {"Lexmark MFP reporting variant letters and family words",
     "MFG:Lexmark International;CMD:PJL,PCLXL,POSTSCRIPT;MDL:Lexmark MX310dhe "
     "MFP;",
     "^Lexmark MX310 Foomatic/Postscript", kClose},
    {"Kyocera office laser", "MFG:Kyocera;MDL:ECOSYS P2135dn;CMD:PJL,PCLXL,PCL,POSTSCRIPT,PDF;",
     "^Generic PostScript Printer$", kGeneric},
    // Inkjets
    {"Epson ink tank",
     "MFG:EPSON;CMD:ESCPL2,BDC,D4,D4PX,ESCPR7,END4,GENEP,URF;MDL:ET-2750 "
     "Series;",
     "^Epson Expression ET-2750 EcoTank - CUPS\\+Gutenprint", kClose},
    {"Canon inkjet",
     "MFG:Canon;CMD:URF,BJL,BJRaster3,BSCCe,NCCe,IVEC,IVECPLI;MDL:MG3600 "
     "series;",
     "^Canon MG3600 series - CUPS\\+Gutenprint", kExact},
    {"HP inkjet, PCL 3",
     "MFG:HP;MDL:HP OfficeJet Pro "
     "8710;CMD:PJL,PCL3GUI,PCL3,JPEG,PCLM,URF,PWGRaster;",
     "hpcups", kExact},
    // Host-based printers
    {"Samsung SPL", "MFG:Samsung;CMD:SPL,FWV,PIC,BDN,EXT;MDL:ML-2160 Series;", "^Samsung ML-2160, ", kExact},
    {"HP ZjStream", "MFG:Hewlett-Packard;MDL:HP LaserJet 1020;CMD:ACL;", "foo2zjs", kExact},
    {"Brother without any driver", "MFG:Brother;CMD:PJL,HBP,URF;MDL:DCP-L2530DW series;", nullptr, kNone},
    // Label and receipt printers
    {"Zebra ZPL", "MFG:Zebra Technologies;CMD:ZPL;MDL:ZTC ZD420-203dpi ZPL;", "^Zebra ZPL Label Printer", kGeneric},
    {"Zebra EPL", "MFG:Zebra;CMD:EPL2;MDL:LP 2844;", "^Zebra EPL2 Label Printer", kGeneric},
    {"Epson receipt, ESC/POS", "MFG:EPSON;CMD:ESC/POS;MDL:TM-T88V;", nullptr, kNone},
    // Languages alone
    {"PostScript only", "MFG:Acme;MDL:Laser 9000;CMD:POSTSCRIPT,PJL;", "^Generic PostScript Printer$", kGeneric},
    {"PCL XL only", "MFG:Acme;MDL:Laser 6;CMD:PJL,PCLXL;", "^Generic PCL 6/PCL XL", kGeneric},
    {"PCL 5 only", "MFG:Acme;MDL:Laser 5;CMD:PJL,PCL5E;", "^Generic PCL", kGeneric},
    {"unknown language", "MFG:Acme;MDL:Thing 1;CMD:ACMEDOT;", nullptr, kNone},
};

}  // namespace

TEST(RealPrinters, EachGetsADriverOfItsFamily) {
  testsupport::CupsFixture cups;
  ASSERT_TRUE(cups.Start()) << cups.Log();
  // Loads the whole driver list from the private cupsd, along with the status of the request.
  auto [drivers, status] = RequestSystemDrivers().Wait();
  ASSERT_TRUE(status.ok) << status.reason.toStdString();
  // Fewer than 5000 drivers means the driver packages are absent, and then most families in the
  // table could never be found.
  ASSERT_GT(drivers.size(), 5000u) << "the driver packages scripts/deps.sh installs are missing";
  for (const RealPrinter &p : kPrinters) {
    // The model name is empty, so only the device id decides the recommendation.
    const DriverRecommendation r = RecommendInstalledDriver(drivers, QString(), QString::fromLatin1(p.ieee1284));
    // A negative index means no driver was recommended, and chosen then stays empty.
    const QString chosen = r.index >= 0 ? drivers[size_t(r.index)].name : QString();
    const std::string why =
        std::string(p.kind) + ": " + chosen.toStdString() + " (" + DriverFitText(r.fit).toStdString() + ")";
    EXPECT_EQ(DriverFitText(r.fit), DriverFitText(p.fit)) << why;
    if (!p.family) {
      EXPECT_LT(r.index, 0) << why;
      continue;
    }
    // This is an ASSERT and not an EXPECT, so a negative index never reaches the drivers indexing
    // below.
    ASSERT_GE(r.index, 0) << why;
    EXPECT_TRUE(chosen.contains(QRegularExpression(QString::fromLatin1(p.family)))) << why;
    // Whatever is recommended must have all its programs installed. A driver that fits but lacks a
    // program has to lose to one that can print.
    EXPECT_TRUE(MissingDriverPrograms(drivers[size_t(r.index)]).isEmpty()) << why;
  }
}

// A driver whose renderer is not installed is marked, and passed over.
TEST(RealPrinters, DriversLackingAProgramAreNamed) {
  testsupport::CupsFixture cups;
  ASSERT_TRUE(cups.Start()) << cups.Log();
  auto [drivers, status] = RequestSystemDrivers().Wait();
  ASSERT_TRUE(status.ok) << status.reason.toStdString();
  // The driver is looked up by its exact name in the full list.
  const auto hpijs = std::find_if(drivers.begin(), drivers.end(), [](const PrinterModel &m) {
    return m.name == QLatin1String("Generic PCL 5c Printer Foomatic/hpijs-pcl5c (recommended)");
  });
  ASSERT_NE(hpijs, drivers.end());
  const QStringList missing = MissingDriverPrograms(*hpijs);
  // With hpijs installed, nothing would be missing, so the rest of the test only holds on machines
  // without it.
  if (!QStandardPaths::findExecutable(QStringLiteral("hpijs")).isEmpty()) GTEST_SKIP() << "hpijs is installed here";
  // hpijs is the only program reported missing for this driver.
  EXPECT_EQ(missing, QStringList{QStringLiteral("hpijs")});
  EXPECT_EQ(DriverNeedsText(missing), QStringLiteral("needs hpijs"));
}
