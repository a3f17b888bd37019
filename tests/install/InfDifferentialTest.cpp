// Our INF reader against Windows' set-up library (under Wine here): every
// file of the reader's corpus must give the same catalogue through both.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "InfCorpus.h"
#include "TempDir.h"
#include "install/PrinterCatalogue.h"
#include "install/SetupApiCatalogue.h"

namespace {

// Each model as "company|name|device id".
std::string Catalogue(const ModelList& list) {
  std::string out;
  for (const PrinterModel& m : list.Snapshot())
    out += (m.company + QLatin1Char('|') + m.name + QLatin1Char('|') + m.deviceId).toStdString() + "\n";
  return out;
}

TEST(InfDifferential, BothReadersGiveTheSameCatalogueForEveryFileOfTheCorpus) {
  testsupport::TempDir dir;
  const QString path = QString::fromStdString(dir.File("case.inf"));
  for (const testsupport::CatalogueCase& c : testsupport::CatalogueCorpus()) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(c.text);
    f.close();
    ModelList ours, windows;
    install::InfError ourError, windowsError;
    const bool ourResult = install::LoadDriverFile(path, ours, &ourError);
    const bool windowsResult = install::LoadDriverFileThroughSetupApi(path, windows, &windowsError);
    EXPECT_EQ(ourResult, windowsResult) << c.what << "\n  ours: " << ourError.ToString().toStdString()
                                        << "\n  set-up library: " << windowsError.ToString().toStdString();
    EXPECT_EQ(Catalogue(ours), Catalogue(windows)) << c.what;
    EXPECT_EQ(windowsResult, c.result) << c.what;
  }
}

}  // namespace
