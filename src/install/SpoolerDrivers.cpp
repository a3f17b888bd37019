/*
 * Provides the spooler's driver list, with a raw-queue entry added, and recommends among the
 * drivers whose programs are installed. RequestSystemDrivers posts the listing to CupsThread.
 * LoadSystemDrivers waits for that listing and appends it to the catalogue.
 * RecommendInstalledDriver asks RecommendDriver repeatedly, dropping any choice that lacks
 * programs. SpoolerDriverForInfModel uses it to find a spooler driver that stands in for an INF
 * model.
 */
#include "SpoolerDrivers.h"

#include <QCoreApplication>
#include <algorithm>

#include "install/PrinterSetupTexts.h"

namespace install {

QString RawDriverName() { return PrinterSetupTexts::tr("Raw queue (no driver)"); }
QString RawDriverCompany() { return PrinterSetupTexts::tr("Raw queue"); }
QString RawQueueNote() {
  return PrinterSetupTexts::tr(
      "The queue was made as a raw queue: jobs reach the printer unchanged, so only programs that send the "
      "printer's own language (labels, receipts) can print to it.");
}

CupsCall<std::pair<std::vector<PrinterModel>, install::spooler::Status>> RequestSystemDrivers() {
  return CupsThread::Instance().Post([] {
    install::spooler::Status s;
    std::vector<PrinterModel> drivers = install::spooler::GetDrivers(&s);
    // The raw entry is added only after a successful listing, so a failed one never offers it on
    // its own.
    if (s.ok) {
      PrinterModel raw;
      raw.company = RawDriverCompany();
      raw.name = raw.displayName = RawDriverName();
      raw.driverRef = kRawPpdName;
      raw.source = DriverSource::Spooler;
      raw.driverInstalled = true;
      drivers.push_back(std::move(raw));
    }
    return std::make_pair(std::move(drivers), s);
  });
}

install::spooler::Status LoadSystemDrivers() {
  // The drivers are appended whatever the status says, and the status goes back to the caller to
  // report.
  MakeCatalogue();
  auto [drivers, status] = RequestSystemDrivers().Wait();
  for (PrinterModel& m : drivers) Catalogue()->Append(std::move(m));
  return status;
}

QStringList SpoolerDriversForDevice(const QString& ieee1284) {
  // A blank device id returns at once, with no spooler call.
  if (ieee1284.trimmed().isEmpty()) return {};
  return CupsThread::Instance().Run([ieee1284] {
    install::spooler::Status status;
    return install::spooler::DriversForDevice(ieee1284, &status);
  });
}

DriverRecommendation RecommendInstalledDriver(const std::vector<PrinterModel>& catalogue, const QString& printerModel,
                                              const QString& ieee1284,
                                              const std::function<QStringList(const PrinterModel&)>& missing,
                                              const std::function<QStringList(const QString&)>& spoolerMatches) {
  // Only the chosen driver is checked (asking for every PPD of a large
  // collection would take long); a few tries are plenty in practice.
  constexpr int kTries = 8;
  // The spooler's own match only adds to ours when the drivers are its own.
  const bool fromSpooler = std::any_of(catalogue.begin(), catalogue.end(),
                                       [](const PrinterModel& m) { return m.source == DriverSource::Spooler; });
  // The spooler's matches are asked for once, before the loop, and reused on every try.
  const QStringList matched = fromSpooler && spoolerMatches ? spoolerMatches(ieee1284) : QStringList();
  std::vector<PrinterModel> left = catalogue;
  // original maps positions in left back to catalogue positions as entries are erased. If entry 3
  // lacks programs and is removed, a later pick at left index 3 reports catalogue index 4.
  std::vector<int> original(catalogue.size());
  for (size_t i = 0; i < original.size(); ++i) original[i] = int(i);
  for (int t = 0; t < kTries; ++t) {
    const DriverRecommendation r = RecommendDriver(left, printerModel, ieee1284, matched);
    // When nothing fits, that answer passes through. After kTries rejected choices, the result is
    // the empty recommendation.
    if (r.index < 0) return r;
    if (missing(left[size_t(r.index)]).isEmpty()) return {original[size_t(r.index)], r.fit};
    left.erase(left.begin() + r.index);
    original.erase(original.begin() + r.index);
  }
  return {};
}

std::optional<PrinterModel> SpoolerDriverForInfModel(const PrinterModel& infModel) {
  auto [drivers, status] = RequestSystemDrivers().Wait();
  if (!status.ok) return std::nullopt;
  const DriverRecommendation match = RecommendInstalledDriver(drivers, infModel.name, infModel.deviceId);
  if (match.index < 0 || (match.fit != DriverFit::Exact && match.fit != DriverFit::Close)) return std::nullopt;
  return drivers[size_t(match.index)];
}

}  // namespace install
