/*
 * Implements three command-line commands that report on stdout-like `out` and complain on `err`.
 * `drivers` lists catalogue entries from the spooler or from the INF/PPD files of given folders.
 * `install-printer` validates its arguments and resolves the driver with `ResolveDriver`, then
 * optionally asks the box for its serial and stops if the printer already has a queue. It then
 * checks the port, adds a port and a queue, and polls until the name shows as installed, printing
 * a test page if asked. `recommend` picks one spooler driver for an IEEE 1284 id. Each returns 0
 * on success, 1 when a step fails and 2 on bad usage.
 */
#include "InstallCommands.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <chrono>
#include <thread>

#include "install/PrinterSetup.h"
#include "links/net/BoxSerial.h"
#include "util/Helpers.h"

namespace {

// Writes one tab-separated line per entry (company, name, driverRef) and flushes so the list is
// out before the command returns.
void PrintCatalogue(const std::vector<PrinterModel> &entries,
                    QTextStream &out) {
  for (const PrinterModel &m : entries)
    out << m.company << '\t' << m.name << '\t' << m.driverRef << '\n';
  out.flush();
}

// The model the queue is made for, and the reference handed on to `AddPrinterQueue` as its driver
// file.
struct DriverChoice {
  QString model;
  QString file; // ppd-name, .ppd or .inf path
};

// DRIVER as a file, or as a driver of the spooler's list (ppd-name first).
std::optional<DriverChoice> ResolveDriver(const QString &driver,
                                          const QString &model, QString *why) {
  const QFileInfo file(driver);
  const QString suffix = file.suffix().toLower();
  if (file.isFile() && suffix == QLatin1String("inf")) {
    // The file is a driver source; the model is a choice within it.
    ModelList models;
    install::InfError err;
    // A failed load ends the command only when it yielded no models; models read before the fault
    // still count.
    if (!install::LoadPrintDriverDefsFromFile(driver, models, &err) &&
        models.Count() == 0) {
      *why = err.ToString();
      return std::nullopt;
    }
    QStringList names;
    for (const PrinterModel &m : models.Snapshot())
      names << m.name;
    // A given `--model` must name one of the file's models; without one, the file is accepted only
    // when it holds exactly one model. For example, three models and no `--model` gives a message
    // listing the three names.
    if (!model.isEmpty() && names.contains(model))
      return DriverChoice{model, driver};
    if (model.isEmpty() && names.size() == 1)
      return DriverChoice{names.front(), driver};
    *why =
        (model.isEmpty()
             ? QStringLiteral(
                   "The INF file has %1 models; choose one with --model:\n  %2")
                   .arg(names.size())
             : QStringLiteral(
                   "The INF file has no model \"%1\"; its models:\n  %2")
                   .arg(model))
            .arg(names.isEmpty() ? QStringLiteral("(none)")
                                 : names.join(QStringLiteral("\n  ")));
    return std::nullopt;
  }
  // A PPD file describes one model, and a successful `LoadPpdFile` appends exactly one entry, so
  // `front()` is that model.
  if (file.isFile() && suffix == QLatin1String("ppd")) {
    ModelList one;
    install::InfError err;
    if (!install::LoadPpdFile(driver, one, &err)) {
      *why = err.ToString();
      return std::nullopt;
    }
    return DriverChoice{one.Snapshot().front().name, driver};
  }
  // Otherwise `DRIVER` names a spooler driver. This blocks until the spooler answers, and matches
  // the ppd-name (`driverRef`) before the display name, so a ppd-name wins over a model whose name
  // happens to equal it.
  auto [drivers, status] = install::RequestSystemDrivers().Wait();
  if (!status.ok) {
    *why = install::RefusalText(status);
    return std::nullopt;
  }
  for (const PrinterModel &m : drivers)
    if (m.driverRef == driver)
      return DriverChoice{m.name, m.driverRef};
  for (const PrinterModel &m : drivers)
    if (m.name == driver)
      return DriverChoice{m.name, m.driverRef};
  *why = QStringLiteral("No driver \"%1\": the drivers command lists them")
             .arg(driver);
  return std::nullopt;
}

// With a `QCoreApplication` present the pause goes through `util::Delay`; without one the thread
// simply sleeps.
void WaitOneSecond() {
  if (QCoreApplication::instance())
    util::Delay(1000);
  else
    std::this_thread::sleep_for(std::chrono::seconds(1));
}

} // namespace

int RunDriversCommand(const QStringList &args, QTextStream &out,
                      QTextStream &err) {
  QStringList folders;
  // Only `--inf PATH` pairs are accepted; any other argument, or `--inf` as the last one, prints
  // the usage and returns 2.
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--inf") && i + 1 < args.size()) {
      const QFileInfo path(args[++i]);
      if (!path.exists()) {
        err << "No such file or folder: " << args[i] << '\n';
        return 2;
      }
      // A file path contributes its folder, so `--inf dir/x.inf` scans every driver file in `dir`.
      folders << (path.isDir() ? path.absoluteFilePath() : path.absolutePath());
      continue;
    }
    err << "usage: drivers [--inf PATH]...\n";
    return 2;
  }
  // With no `--inf`, the spooler's own drivers are listed; a refusal is exit 1.
  if (folders.isEmpty()) {
    auto [drivers, status] = install::RequestSystemDrivers().Wait();
    if (!status.ok) {
      err << install::RefusalText(status) << '\n';
      return 1;
    }
    PrintCatalogue(drivers, out);
    return 0;
  }
  ModelList list;
  for (const QString &folder : folders)
    install::LoadDriverFilesFromFolder(
        folder, list, [&err](const install::InfError &e) {
          // Unreadable driver files are reported as skipped but do not change the exit code. Files
          // that are not drivers at all never reach this callback.
          err << "skipped " << e.ToString() << '\n';
        });
  PrintCatalogue(list.Snapshot(), out);
  err.flush();
  return 0;
}

int RunInstallPrinterCommand(const QStringList &given, QTextStream &out,
                             QTextStream &err) {
  QStringList args = given;
  // The flags are removed wherever they stand, so the remaining arguments can be counted as
  // positional.
  const bool follow = args.removeAll(QStringLiteral("--follow")) > 0;
  const bool testPage = args.removeAll(QStringLiteral("--test-page")) > 0;
  QString model;
  // `--model` takes the next argument and both are removed. A trailing `--model` with no value
  // stays in `args`, so the count check below prints the usage.
  if (const qsizetype at = args.indexOf(QStringLiteral("--model"));
      at >= 0 && at + 1 < args.size()) {
    model = args[at + 1];
    args.remove(at, 2);
  }
  if (args.size() != 4) {
    err << "usage: install-printer NAME DRIVER IP PORT [--model MODEL] "
           "[--follow] [--test-page]\n";
    return 2;
  }
  const QString &name = args[0];
  const QString &ip = args[2];
  bool portOk = false;
  // The port's original text is also kept in `args[3]` for `PortNameFor`.
  const int port = args[3].toInt(&portOk);
  if (name.trimmed().isEmpty()) {
    err << "The printer name is empty\n";
    return 2;
  }
  if (!util::IsLegalIP(ip)) {
    err << "The IP address entered is incorrect, please try again\n";
    return 2;
  }
  // Rejects non-numbers and values outside the TCP range, e.g. "abc", "0" or "70000".
  if (!portOk || port < 1 || port > 65535) {
    err << "The port must be a number from 1 to 65535\n";
    return 2;
  }
  QString why;
  const std::optional<DriverChoice> driver =
      ResolveDriver(args[1], model, &why);
  if (!driver) {
    err << why << '\n';
    return 1;
  }
  if (install::CheckInstalledPrintName(name)) {
    err << "The printer name is the same, please modify it before installing\n";
    return 1;
  }
  QString serial;
  // A following queue needs both the spooler's backend and the serial the box reports now; either
  // missing ends the command with exit 1.
  if (follow) {
    if (!install::FollowBackendInstalled()) {
      err << "The spooler has no ruze3 backend to follow the box with; install "
             "the ruze3 package, or leave out "
             "--follow\n";
      return 1;
    }
    const links::SerialProbe reported = links::AskBoxSerial(ip);
    if (reported.outcome != links::SerialProbe::Outcome::Serial) {
      err << "The box at " << ip
          << (reported.Answered()
                  ? " did not report its serial number"
                  : " did not answer when asked its serial number")
          << ", which a following queue needs\n";
      return 1;
    }
    serial = reported.serial;
  }
  // One printer, one queue: a second queue for the same printer only splits
  // its jobs and settings.
  if (const auto existing = install::QueueForPrinter(ip, port, serial)) {
    out << "The printer at " << ip << ':' << port << " already has the queue "
        << existing->first << " (\"" << existing->second
        << "\"); use that one. No second queue was made.\n";
    out.flush();
    return 0;
  }
  // The port is checked only once a new queue is certain to be made.
  if (const install::ActionResult reach = install::CheckPrinterPort(ip, port);
      !reach.ok) {
    err << reach.message << '\n';
    return 1;
  }
  out << "Adding port...\n";
  out.flush();
  const QString portName = install::PortNameFor(name, ip, args[3]);
  // A following port also carries the serial, so the queue can find the box by it rather than only
  // by `ip`.
  if (!(follow ? install::AddFollowingPort(portName, serial, ip, port)
               : install::AddPrinterPort(portName, ip, port))) {
    err << "Failed to add port, please try again\n";
    return 1;
  }
  out << "installing printer...\n";
  out.flush();
  const install::InstallResult r =
      install::AddPrinterQueue(name, driver->model, portName, driver->file,
                               install::BoxLocation(QString(), ip));
  if (r.needsRawConsent) {
    err << "No driver of the spooler fits \"" << driver->model
        << "\", and its INF driver cannot run here. "
        << "To make a queue that passes jobs unchanged, give the driver raw.\n";
    return 1;
  }
  if (!r.ok) {
    err << r.reason << '\n';
    return 1;
  }
  if (!r.note.isEmpty())
    out << r.note << '\n';
  // Polls once a second until the spooler lists the name, giving up after 30000 ms (about thirty
  // checks) with exit 1.
  constexpr qint64 kWaitMs = 30000;
  QElapsedTimer since;
  since.start();
  while (!install::CheckInstalledPrintName(name)) {
    if (since.elapsed() >= kWaitMs) {
      err << "Installation timed out, please try again\n";
      return 1;
    }
    WaitOneSecond();
  }
  out << "Installed \"" << name << "\" as queue " << r.queueName << " on "
      << install::PortDeviceUri(portName) << " with driver " << driver->model
      << '\n';
  out.flush();
  // Without `--test-page` the command ends here with success.
  if (!testPage)
    return 0;
  // What the wizard's test page button reports, followed the same way.
  out << "Printing the test page...\n";
  out.flush();
  const install::ActionResult page = install::PrintTestPage(name);
  (page.ok ? out : err) << page.message << '\n';
  return page.ok ? 0 : 1;
}

int RunRecommendCommand(const QStringList &args, QTextStream &out,
                        QTextStream &err) {
  QString id, model;
  bool haveId = false;
  // `--model NAME` may stand anywhere; the first other argument is the id. A second positional
  // argument clears `haveId`, so e.g. "recommend A B" prints the usage.
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--model") && i + 1 < args.size()) {
      model = args[++i];
    } else if (!haveId) {
      id = args[i];
      haveId = true;
    } else {
      haveId = false;
      break;
    }
  }
  if (!haveId) {
    err << "usage: recommend IEEE1284 [--model NAME]\n";
    return 2;
  }
  auto [drivers, status] = install::RequestSystemDrivers().Wait();
  if (!status.ok) {
    err << install::RefusalText(status) << '\n';
    return 1;
  }
  const DriverRecommendation r =
      install::RecommendInstalledDriver(drivers, model, id);
  // A negative index means no driver fits: exit 1 with no output.
  if (r.index < 0)
    return 1;
  const PrinterModel &d = drivers[size_t(r.index)];
  out << d.name << '\t' << d.driverRef << '\t' << DriverFitText(r.fit) << '\n';
  return 0;
}
