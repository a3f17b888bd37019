// Renders the wizard's three pages to PNG files for a look at their layout:
// wizard_screenshots OUTDIR. Sample servers and a small driver catalogue
// stand in for the network and the spooler.
#include <QApplication>
#include <QDir>
#include <QTreeWidget>
#include <cstdio>
#include <cstdlib>

#include "app/Translations.h"
#include "discovery/BoxDirectory.h"
#include "install/PrinterCatalogue.h"
#include "install/ui/InstallWizard.h"

namespace {

// Builds a driver the spooler is said to provide, from the maker and model name, and appends it to
// the list.
void AddDriver(ModelList &list, const char *company, const char *name) {
  PrinterModel m;
  m.company = QString::fromUtf8(company);
  m.name = m.displayName = QString::fromUtf8(name);
  m.driverRef =
      QStringLiteral("drv:///sample/%1.ppd").arg(m.name.toLower().replace(QLatin1Char(' '), QLatin1Char('-')));
  m.source = DriverSource::Spooler;
  list.Append(m);
}

}  // namespace

int main(int argc, char **argv) {
  // Must precede QApplication; a platform the caller already set is kept, otherwise rendering
  // needs no display.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  app::InstallTranslations(&app, QLocale::system());  // LANG picks the language
  if (argc < 2) {
    std::fprintf(stderr, "usage: wizard_screenshots OUTDIR\n");
    return 2;
  }
  // QDir only joins paths here; a missing directory makes the saves fail and the exit code 1.
  const QDir out(QString::fromLocal8Bit(argv[1]));

  discovery::BoxDirectory boxes;
  // One server with three printers whose IEEE 1284 strings differ in which fields they carry, the
  // last naming neither maker nor model.
  boxes.Heard(QStringLiteral("127.0.7.50"),
              QByteArrayLiteral(R"({"name":"PrintServer-3F2A","count":3,"printer":[)"
                                R"({"ieee1284":"MFG:HP;MDL:HP LaserJet 1020;CLS:PRINTER;","port":"9100"},)"
                                R"({"ieee1284":"MFG:X;MODEL:Label 80;CMD:ESC;","port":"9101"},)"
                                R"({"ieee1284":"CLS:PRINTER;","port":"9103"}]})"));
  boxes.Heard(QStringLiteral("127.0.7.61"), QByteArrayLiteral(R"({"name":"Warehouse","count":0,"printer":[]})"));

  // MakeCatalogue comes before Catalogue(), whose pointer is dereferenced at once.
  install::MakeCatalogue();
  ModelList &drivers = *install::Catalogue();
  for (const char *name : {"HP LaserJet 1010", "HP LaserJet 1018", "HP LaserJet 1020", "HP LaserJet 1022"})
    AddDriver(drivers, "HP", name);
  AddDriver(drivers, "Generic", "Generic PostScript Printer");
  AddDriver(drivers, "Generic", "Generic PCL 6 Printer");
  AddDriver(drivers, "Acme", "Acme Label 80");

  // Without a start, the wizard's work runs at once: the pictures show its end.
  install::WizardContext context;
  context.boxes = &boxes;
  // Every URL is refused, so nothing is opened outside the window.
  context.openUrl = [](const QUrl &) { return false; };
  install::InstallWizard wizard(nullptr, context);
  wizard.show();
  wizard.serverList->setCurrentItem(wizard.serverList->topLevelItem(0));
  wizard.printerList->setCurrentItem(wizard.printerList->topLevelItem(0));
  bool ok = wizard.grab().save(out.filePath(QStringLiteral("wizard-page1.png")));

  wizard.nextButton->click();
  wizard.driverPage->Fill();
  // Saving before the && means each page is still written after an earlier failure.
  ok = wizard.grab().save(out.filePath(QStringLiteral("wizard-page2.png"))) && ok;

  wizard.nextButton->click();
  ok = wizard.grab().save(out.filePath(QStringLiteral("wizard-page3.png"))) && ok;
  // 0 only when all three files were saved.
  return ok ? 0 : 1;
}
