// Loading the driver catalogue from a folder of INF files, against a plain
// read of the same files in the same run. Most files of a driver folder are
// of other classes; a few hundred are printer drivers.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "install/DriverMatch.h"
#include "install/PrinterCatalogue.h"
#include "util/FileSearch.h"

namespace {

// Files go into 20 subfolders (index % 20); with kPrinterEvery, files 0, 10, 20, … are printer
// drivers.
constexpr int kFiles = 3000;
constexpr int kPrinterEvery = 10;  // 300 printer drivers
// Model lines per decorated maker section, and install sections per printer file.
constexpr int kModels = 40;

// Builds a printer INF with CRLF line ends: two decorated sections for one maker (n % 17, so
// makers repeat across files), each with kModels model lines carrying two hardware IDs, then
// kModels install sections and [Strings].
QByteArray PrinterInf(int n) {
  QByteArray t = "; printer driver " + QByteArray::number(n) +
                 "\r\n[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Printer\r\n"
                 "ClassGUID={4D36E979-E325-11CE-BFC1-08002BE10318}\r\nProvider=%Mfg%"
                 "\r\nDriverVer=06/21/2006,10.0.1\r\n"
                 "[Manufacturer]\r\n%Mfg% = Maker" +
                 QByteArray::number(n % 17) + ", NTx86, NTamd64\r\n";
  for (const char *decoration : {".NTx86", ".NTamd64"}) {
    t += "[Maker" + QByteArray::number(n % 17) + decoration + "]\r\n";
    for (int m = 0; m < kModels; ++m)
      t += "\"Maker Model " + QByteArray::number(n) + "-" + QByteArray::number(m) + "\" = INSTALL_" +
           QByteArray::number(m) + ", USBPRINT\\MakerModel" + QByteArray::number(m) + "," + " LPTENUM\\MakerModel" +
           QByteArray::number(m) + " ; model line\r\n";
  }
  for (int m = 0; m < kModels; ++m)
    t += "[INSTALL_" + QByteArray::number(m) + "]\r\nCopyFiles=UNIDRV,COLOR\r\nDataFile=M" + QByteArray::number(m) +
         ".GPD\r\nInclude=NTPRINT.INF\r\nNeeds=UNIDRV.OEM\r\n";
  t += "[Strings]\r\nMfg=\"Maker Incorporated\"\r\nDisk=\"Driver disk\"\r\n";
  return t;
}

// A non-printer INF whose class cycles through seven names by n % 7, with 60 device lines and 40
// sections, so the loader has bulk to pass over.
QByteArray OtherInf(int n) {
  static const char *const classes[] = {"Net", "Image", "System", "Media", "HIDClass", "USB", "Display"};
  QByteArray t = "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=" + QByteArray(classes[n % 7]) +
                 "\r\nProvider=%Vendor%\r\n[Manufacturer]\r\n%Vendor%=Devices,"
                 "NTamd64\r\n[Devices.NTamd64]\r\n";
  for (int d = 0; d < 60; ++d)
    t += "%Dev" + QByteArray::number(d) + "% = DevInstall, PCI\\VEN_8086&DEV_" + QByteArray::number(1000 + d) + "\r\n";
  for (int s = 0; s < 40; ++s)
    t += "[Section" + QByteArray::number(s) + "]\r\nAddReg=Reg" + QByteArray::number(s) +
         "\r\nCopyFiles=Files\r\nHKR,,\"Value\",0x00010001,1 ; setting\r\n";
  t += "[Strings]\r\nVendor=\"Some Vendor\"\r\n";
  return t;
}

// Writes every file once into a temporary folder that is removed when the Folder is destroyed;
// files is the list found by MakeFileList, not the list written.
struct Folder {
  QTemporaryDir dir;
  QStringList files;
  Folder() {
    for (int i = 0; i < kFiles; ++i) {
      QFile f(dir.filePath(QStringLiteral("sub%1/oem%2.inf").arg(i % 20).arg(i)));
      // The subfolders do not exist yet, and QFile does not create them.
      QDir().mkpath(QFileInfo(f).absolutePath());
      f.open(QIODevice::WriteOnly);
      f.write(i % kPrinterEvery == 0 ? PrinterInf(i) : OtherInf(i));
    }
    files = util::MakeFileList(dir.path(), QStringLiteral(".inf"));
  }
};

// Built once, on the first call, and shared; BM_PlainRead is registered first, so the folder is
// made there before any timed loop.
Folder &TheFolder() {
  static Folder folder;
  return folder;
}

// Sums the bytes so DoNotOptimize gets a result that depends on every read; a file that cannot be
// opened adds nothing.
qint64 ReadAll(const QStringList &files) {
  qint64 bytes = 0;
  for (const QString &path : files) {
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) bytes += f.readAll().size();
  }
  return bytes;
}

int LoadAll(const QStringList &files) {
  // A fresh list per call, so entries do not pile up across iterations.
  ModelList list;
  for (const QString &path : files) install::LoadDriverFile(path, list);
  return list.Count();
}

void BM_PlainRead(benchmark::State &state) {
  const QStringList &files = TheFolder().files;
  for (auto _ : state) benchmark::DoNotOptimize(ReadAll(files));
  state.counters["files"] = double(files.size());
}

void BM_LoadCatalogue(benchmark::State &state) {
  const QStringList &files = TheFolder().files;
  int entries = 0;
  // entries keeps the count from the last iteration for the counter.
  for (auto _ : state) benchmark::DoNotOptimize(entries = LoadAll(files));
  state.counters["entries"] = entries;
}

// The parser alone on bytes already in memory: finding the sections and
// reading [Version] of every file, and reading all of each printer driver.
void BM_ParseInMemory(benchmark::State &state) {
  // All files are read into memory before the loop, so disk access is not timed.
  const QStringList &files = TheFolder().files;
  std::vector<QByteArray> all;
  for (const QString &path : files) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    all.push_back(f.readAll());
  }
  // Argument 0 indexes every file and loads only [Version]; argument 1 fully parses only the files
  // that contain Class=Printer.
  const bool full = state.range(0) != 0;
  for (auto _ : state) {
    // One InfFile reused for every buffer in the round.
    install::InfFile inf;
    for (const QByteArray &b : all) {
      // The substring test runs inside the timed loop, so its cost counts too.
      if (full && b.contains("Class=Printer"))
        benchmark::DoNotOptimize(inf.Parse(b, QString(), nullptr));
      else if (!full)
        benchmark::DoNotOptimize(inf.Index(b, QString(), nullptr) && inf.Load("Version", nullptr));
    }
  }
}

// Both in turn in each round, so that cache and machine load are alike.
void BM_LoadVsRead(benchmark::State &state) {
  const QStringList &files = TheFolder().files;
  qint64 readNs = 0, loadNs = 0;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    benchmark::DoNotOptimize(ReadAll(files));
    readNs += t.nsecsElapsed();
    t.restart();
    benchmark::DoNotOptimize(LoadAll(files));
    loadNs += t.nsecsElapsed();
  }
  // Total load time over total read time; e.g. 600 ms of loading against 200 ms of reading gives
  // 3.0.
  state.counters["ratio"] = double(loadNs) / double(readNs);
}

// One printer INF file with many makers, each with its own models section:
// reading must grow with the file, not with the square of its sections.
// Goal: 20,000 makers within 15 times the time of 2,000.
void BM_ManyMakers(benchmark::State &state) {
  const int makers = int(state.range(0));
  QByteArray t =
      "[Version]\r\nSignature=\"$Windows "
      "NT$\"\r\nClass=Printer\r\n[Manufacturer]\r\n";
  // One [Manufacturer] line per maker; with 2,000 makers the file holds 2,000 model sections and
  // 2,000 [Strings] lines.
  for (int m = 0; m < makers; ++m)
    t += "%M" + QByteArray::number(m) + "% = Maker" + QByteArray::number(m) + ",NTamd64\r\n";
  for (int m = 0; m < makers; ++m)
    t += "[Maker" + QByteArray::number(m) + ".NTamd64]\r\n\"Model " + QByteArray::number(m) + "\" = I" +
         QByteArray::number(m) + ", USBPRINT\\M" + QByteArray::number(m) + "\r\n";
  t += "[Strings]\r\n";
  for (int m = 0; m < makers; ++m) t += "M" + QByteArray::number(m) + " = \"Maker " + QByteArray::number(m) + "\"\r\n";
  // The file is written once, outside the loop, so only LoadDriverFile is timed; the folder goes
  // away when the function returns.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("many.inf"));
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(t);
  f.close();
  int entries = 0;
  for (auto _ : state) {
    ModelList list;
    install::LoadDriverFile(path, list);
    benchmark::DoNotOptimize(entries = list.Count());
  }
  state.counters["entries"] = entries;
}

// The wizard's preselection over a collection of 10,000 drivers, as large
// as Debian's with the usual driver packages. Goal: under 50 ms.
void BM_RecommendAmong10000(benchmark::State &state) {
  static const char *const makers[] = {"HP", "Brother", "Epson", "Canon", "Kyocera", "Ricoh", "Xerox", "Lexmark"};
  std::vector<PrinterModel> catalogue;
  for (int i = 0; i < 10000; ++i) {
    PrinterModel m;
    m.company = QString::fromLatin1(makers[i % 8]);
    m.name = m.displayName =
        QStringLiteral("%1 Model %2-%3 Foomatic/drv%4").arg(m.company).arg(i).arg(i % 97).arg(i % 13);
    // Only every third model (i % 3 == 0) carries a device ID: 3,334 of the 10,000.
    m.deviceId = i % 3 ? QString() : QStringLiteral("MFG:%1;MDL:Model %2;CMD:PCL,PJL;").arg(m.company).arg(i);
    m.driverRef = QStringLiteral("drv:///x/%1.ppd").arg(i);
    // Every entry has the same source, so the source does not affect the choice.
    m.source = DriverSource::Spooler;
    catalogue.push_back(m);
  }
  const QString id = QStringLiteral("MFG:Acme;MDL:Unknown 1;CMD:PCLXL,PCL;");  // no match: the whole list is
                                                                               // walked
  for (auto _ : state) benchmark::DoNotOptimize(RecommendDriver(catalogue, QStringLiteral("Unknown 1"), id));
}

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecommendAmong10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManyMakers)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCatalogue)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseInMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// At least two seconds of rounds, so the ratio averages over more alternations.
BENCHMARK(BM_LoadVsRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
