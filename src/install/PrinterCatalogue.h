#pragma once
// The driver catalogue: one entry per printer model that a driver file (INF
// or PPD) or the print spooler offers, in the order they were loaded,
// duplicates kept. The set-up wizard fills it once per run and shows its
// manufacturers and models.
#include <QMutex>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "install/inf/InfFile.h"

enum class DriverSource {
  InfFile,  // a model line of an INF file: Windows drivers, installed as a raw
            // queue
  PpdFile,  // a PPD file picked from disk
  Spooler,  // a driver the spooler has (driverRef holds its ppd-name)
};

struct PrinterModel {
  bool driverInstalled = false;
  QString driverRef;  // the file it came from, or the spooler's ppd-name
  QString displayName;
  QString name;
  QString company;
  QString deviceId;  // the IEEE 1284 id the driver is made for, when it says
  DriverSource source = DriverSource::InfFile;
};

// The spooler's ppd-name of a queue without driver (label and receipt
// printers that take their own language as it comes).
inline const QString kRawPpdName = QStringLiteral("raw");

// The catalogue itself. Every access holds its re-entrant lock.
class ModelList {
 public:
  void Append(PrinterModel entry);
  void AppendAll(std::vector<PrinterModel> &&entries);  // in order, under one lock
  void Clear();
  int Count() const;
  std::vector<PrinterModel> Snapshot() const;
  // Distinct companies in order of first appearance (case-sensitive).
  QStringList Manufacturers() const;
  // Entries whose company equals company exactly, in catalogue order.
  std::vector<PrinterModel> ModelsOf(const QString &company) const;
  // The first entry whose name equals name exactly.
  std::optional<PrinterModel> FindByName(const QString &name) const;

 private:
  mutable QRecursiveMutex lock_;
  // Tens of thousands of entries arrive a file at a time: a deque takes
  // them without moving those already there.
  std::deque<PrinterModel> items_;
};

namespace install {

// Texts of an entry are cut to this many characters.
constexpr int kModelTextMax = 255;

// The run-long catalogue: created by MakeCatalogue, kept until the end.
void MakeCatalogue();
ModelList *Catalogue();  // nullptr before MakeCatalogue

// Reads one INF file and appends its printer models. True when the whole
// file was read; false when it is not a readable printer-class INF file or
// a part cannot be read (entries appended before that stay). error, when
// given, says why the file gave false.
bool LoadDriverFile(const QString &filename);
bool LoadDriverFile(const QString &filename, ModelList &list, InfError *error = nullptr);

// The IEEE 1284 device id an INF model stands for, to grade the spooler's
// drivers by: the maker and model its USB or parallel-port hardware ids
// carry (USBPRINT\Hewlett-PackardHP_LaserJet_1020D3F2), where they can be
// read; otherwise the file's maker and the model's name.
QString DeviceIdOfInfModel(const QString &company, const QString &model, const QStringList &hardwareIds);

// Reads one PPD file (its *Manufacturer, *NickName or *ModelName and
// *1284DeviceID) and appends one entry. False when it is not a PPD file.
bool LoadPpdFile(const QString &filename, ModelList &list, InfError *error = nullptr);

// Every .inf and .ppd file below folder (subfolders included, in the order
// the file search gives them) loaded into list. onError, when given, hears
// each file that could not be read for a reason other than not being a
// printer driver file. Returns the number of files that gave true.
// carryOn, when given, is asked before each file: false ends the load.
int LoadDriverFilesFromFolder(const QString &folder, ModelList &list,
                              const std::function<void(const InfError &)> &onError = {},
                              const std::function<bool()> &carryOn = {});

}  // namespace install
