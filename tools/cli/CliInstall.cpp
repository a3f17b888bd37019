/*
 * Implements the drivers, install-printer and recommend subcommands on top of the install library;
 * each reads a QStringList, writes to the caller's out and err streams and returns 0, 1 or 2.
 * install-printer checks its arguments, turns DRIVER into a PrinterModel through ResolveDriver,
 * and fills an InstallRequest. It then runs install::InstallPrinter with FlagAnswers giving fixed
 * answers to its questions, and the local RefusalText turns a refusal into a message. The
 * spooler's driver list is fetched with RequestSystemDrivers().Wait(), which blocks until the
 * spooler replies or refuses.
 */
#include "CliInstall.h"

#include <QFileInfo>
#include <optional>

#include "install/DriverMatch.h"
#include "install/InstallPrinter.h"
#include "install/PrinterCatalogue.h"
#include "install/Queues.h"
#include "install/SpoolerDrivers.h"
#include "install/SpoolerRefusal.h"
#include "util/Ipv4Text.h"

namespace cli {

namespace {

using install::Answer;

// Writes one company, name and driverRef line per entry in the given order, then flushes once
// after the last line.
void PrintCatalogue(const std::vector<PrinterModel>& entries, QTextStream& out) {
  for (const PrinterModel& m : entries) out << m.company << '\t' << m.name << '\t' << m.driverRef << '\n';
  out.flush();
}

// DRIVER as a file, or as a driver of the spooler's list (ppd-name first).
std::optional<PrinterModel> ResolveDriver(const QString& driver, const QString& model, QString* why) {
  const QFileInfo file(driver);
  // The suffix is lowercased, so "Model.INF" is treated as an INF file; a path that is not an
  // existing file, or has another suffix, falls through to the spooler lookup.
  const QString suffix = file.suffix().toLower();
  if (file.isFile() && suffix == QLatin1String("inf")) {
    // The file is a driver source; the model is a choice within it.
    ModelList models;
    install::InfError err;
    // A load that reports an error but still yields models is accepted, and the error text is
    // dropped; only an error with no models at all fails.
    if (!install::LoadDriverFile(driver, models, &err) && models.Count() == 0) {
      *why = err.ToString();
      return std::nullopt;
    }
    QStringList names;
    for (const PrinterModel& m : models.Snapshot()) names << m.name;
    // A --model must match a model name exactly; without one, only a file with a single model
    // resolves. Example: two models and no --model gives "The INF file has 2 models" followed by
    // both names, and nullopt.
    if (!model.isEmpty() && names.contains(model)) return models.FindByName(model);
    if (model.isEmpty() && names.size() == 1) return models.FindByName(names.front());
    *why = (model.isEmpty()
                ? QStringLiteral("The INF file has %1 models; choose one with --model:\n  %2").arg(names.size())
                : QStringLiteral("The INF file has no model \"%1\"; its models:\n  %2").arg(model))
               .arg(names.isEmpty() ? QStringLiteral("(none)") : names.join(QStringLiteral("\n  ")));
    return std::nullopt;
  }
  if (file.isFile() && suffix == QLatin1String("ppd")) {
    ModelList one;
    install::InfError err;
    if (!install::LoadPpdFile(driver, one, &err)) {
      *why = err.ToString();
      return std::nullopt;
    }
    // The driver is the first entry loaded from the PPD file.
    return one.Snapshot().front();
  }
  // Asks the spooler only when DRIVER is not an INF or PPD file; a refusal becomes the library's
  // status text.
  auto [drivers, status] = install::RequestSystemDrivers().Wait();
  if (!status.ok) {
    *why = install::RefusalText(status);
    return std::nullopt;
  }
  // ppd-name matches are tried over the whole list before any name match, so a driver whose
  // driverRef equals DRIVER wins over one whose name does.
  for (const PrinterModel& m : drivers)
    if (m.driverRef == driver) return m;
  for (const PrinterModel& m : drivers)
    if (m.name == driver) return m;
  *why = QStringLiteral("No driver \"%1\": the drivers command lists them").arg(driver);
  return std::nullopt;
}

// The questions answered as the flags say: no second queue, no queue for a
// port that does not answer, no raw queue unless the driver given is raw.
class FlagAnswers final : public install::InstallQuestions {
 public:
  // Address, port and driver name are copied from the request when the object is built; the two
  // streams are held by reference and must outlive it.
  FlagAnswers(const install::InstallRequest& request, QTextStream& out, QTextStream& err)
      : address_(request.address), port_(request.port), model_(request.driver.name), out_(out), err_(err) {}

  // A port that does not answer is refused, and the library's reason goes to err.
  Answer PortSilent(const QString& why) override {
    err_ << why << '\n';
    return Answer::No;
  }
  // Reports the queue the printer already has and answers Yes, so that queue is used and no second
  // one is made.
  Answer QueueExists(const QString& queue, const QString& description) override {
    out_ << "The printer at " << address_ << ':' << port_ << " already has the queue " << queue << " (\"" << description
         << "\"); use that one. No second queue was made.\n";
    out_.flush();
    return Answer::Yes;
  }
  // Answering No means no raw queue is made; giving raw as DRIVER is the only way to get one.
  Answer OnlyRawQueue(const QString&) override {
    err_ << "No driver of the spooler fits \"" << model_ << "\", and its INF driver cannot run here. "
         << "To make a queue that passes jobs unchanged, give the driver raw.\n";
    return Answer::No;
  }
  // Answering Yes keeps the queue even though its driver lacks programs; only a warning is
  // printed.
  Answer DriverLacksPrograms(const QString& driverName, const QStringList& missing) override {
    // As before: the queue is made; its jobs fail until the programs are there.
    err_ << "The driver \"" << driverName << "\" needs " << missing.join(QStringLiteral(", "))
         << ", which this computer lacks; its jobs fail until that is installed\n";
    return Answer::Yes;
  }
  // Each step's progress line is flushed at once, so it shows while the installation is still
  // waiting.
  void Begins(Step step) override {
    switch (step) {
      case Step::MakingQueue:
        out_ << "installing printer...\n";
        break;
      case Step::WaitingForAnotherInstall:
        out_ << "Waiting for another printer installation on this computer to finish...\n";
        break;
      case Step::PrintingTestPage:
        out_ << "Printing the test page...\n";
        break;
    }
    out_.flush();
  }

 private:
  QString address_;
  int port_;
  QString model_;
  QTextStream& out_;
  QTextStream& err_;
};

// Known refusals get fixed texts, and the box ones name the address. Spooler and None fall through
// to outcome.reason, the library's own text.
QString RefusalText(const install::InstallOutcome& outcome, const QString& address) {
  using Refusal = install::InstallOutcome::Refusal;
  switch (outcome.refusal) {
    case Refusal::NameTaken:
      return QStringLiteral("The printer name is the same, please modify it before installing");
    case Refusal::BadAddress:
      return QStringLiteral("The IP address entered is incorrect, please try again");
    case Refusal::NoFollowBackend:
      return QStringLiteral(
          "The spooler has no ruze3 backend to follow the box with; install the ruze3 package, or leave out "
          "--follow");
    case Refusal::NoSerialReported:
      return QStringLiteral("The box at %1 did not report its serial number, which a following queue needs")
          .arg(address);
    case Refusal::SerialUnanswered:
      return QStringLiteral("The box at %1 did not answer when asked its serial number, which a following queue needs")
          .arg(address);
    case Refusal::Spooler:
    case Refusal::None:
      break;
  }
  return outcome.reason;
}

}  // namespace

// Every argument must be "--inf PATH"; anything else, including a trailing --inf with no value, is
// a usage error (2). A file path adds its containing folder, so "--inf /a/b/x.inf" loads the
// folder /a/b.
int RunDriversCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
  QStringList folders;
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--inf") && i + 1 < args.size()) {
      const QFileInfo path(args[++i]);
      if (!path.exists()) {
        err << "No such file or folder: " << args[i] << '\n';
        return 2;
      }
      folders << (path.isDir() ? path.absoluteFilePath() : path.absolutePath());
      continue;
    }
    err << "usage: drivers [--inf PATH]...\n";
    return 2;
  }
  // Without --inf the spooler's list is printed; a refusal returns 1.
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
  // All folders load into one list. Each file that fails is reported on err as "skipped …" and
  // loading goes on, so this branch returns 0 even when every file was skipped.
  for (const QString& folder : folders)
    install::LoadDriverFilesFromFolder(
        folder, list, [&err](const install::InfError& e) { err << "skipped " << e.ToString() << '\n'; });
  PrintCatalogue(list.Snapshot(), out);
  err.flush();
  return 0;
}

int RunInstallPrinterCommand(const QStringList& given, QTextStream& out, QTextStream& err) {
  QStringList args = given;
  install::InstallRequest request;
  // Flags are removed wherever they appear before the positional count is checked. removeAll drops
  // every copy of a repeated flag.
  request.follow = args.removeAll(QStringLiteral("--follow")) > 0;
  request.testPage = args.removeAll(QStringLiteral("--test-page")) > 0;
  QString model;
  // Only the first --model and its value are removed. A second --model, or a --model with no
  // value, stays among the positional arguments and breaks the count of four.
  if (const qsizetype at = args.indexOf(QStringLiteral("--model")); at >= 0 && at + 1 < args.size()) {
    model = args[at + 1];
    args.remove(at, 2);
  }
  if (args.size() != 4) {
    err << "usage: install-printer NAME DRIVER IP PORT [--model MODEL] [--follow] [--test-page]\n";
    return 2;
  }
  request.printerName = args[0];
  request.address = args[2];
  bool portOk = false;
  // The port is parsed here but checked only after the name and address, so those errors are
  // reported first.
  request.port = args[3].toInt(&portOk);
  if (request.printerName.trimmed().isEmpty()) {
    err << "The printer name is empty\n";
    return 2;
  }
  if (!util::IsLegalIP(request.address)) {
    err << "The IP address entered is incorrect, please try again\n";
    return 2;
  }
  if (!portOk || request.port < 1 || request.port > 65535) {
    err << "The port must be a number from 1 to 65535\n";
    return 2;
  }
  QString why;
  // DRIVER is resolved only after every syntax check, so bad use never makes ResolveDriver ask the
  // spooler.
  const std::optional<PrinterModel> driver = ResolveDriver(args[1], model, &why);
  if (!driver) {
    err << why << '\n';
    return 1;
  }
  request.driver = *driver;
  request.location = install::BoxLocation(QString(), request.address);

  FlagAnswers answers(request, out, err);
  const install::InstallOutcome outcome = install::InstallPrinter(request, answers);
  if (outcome.result == install::InstallOutcome::Result::Refused) {
    err << RefusalText(outcome, request.address) << '\n';
    return 1;
  }
  // Stopped returns 1 without a message of its own; the question that stopped it, such as
  // PortSilent, has already written its reason to err.
  if (outcome.result == install::InstallOutcome::Result::Stopped) return 1;
  if (outcome.result == install::InstallOutcome::Result::Installed) {
    if (!outcome.note.isEmpty()) out << outcome.note << '\n';
    out << "Installed \"" << request.printerName << "\" as queue " << outcome.queueName << " on " << outcome.deviceUri
        << " with driver " << outcome.driverName << '\n';
  }
  out.flush();
  // With no test page the run succeeds. Otherwise its message goes to out when it printed and to
  // err when not, and the exit code follows.
  if (!outcome.testPage) return 0;
  (outcome.testPage->ok ? out : err) << outcome.testPage->message << '\n';
  return outcome.testPage->ok ? 0 : 1;
}

int RunRecommendCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
  QString id, model;
  bool haveId = false;
  // The first argument that is not "--model VALUE" is the device id. A second such argument clears
  // haveId and ends the loop, so "recommend ID extra" is a usage error. A trailing --model with no
  // value is taken as the id when none was seen yet.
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
  const DriverRecommendation r = install::RecommendInstalledDriver(drivers, model, id);
  // A negative index means no driver fits; the run returns 1 with nothing printed.
  if (r.index < 0) return 1;
  const PrinterModel& d = drivers[size_t(r.index)];
  out << d.name << '\t' << d.driverRef << '\t' << DriverFitText(r.fit) << '\n';
  return 0;
}

}  // namespace cli
