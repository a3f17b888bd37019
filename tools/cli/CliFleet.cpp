/*
 * Runs "fleet status" and "fleet apply". ParseFleetArgs checks the options, BrokerFrom fills the
 * broker settings, and the targets go into a FleetTable from a serials file, a hosts file, or
 * announcements heard for a while. A FleetRun then asks every target, or applies one setting to
 * each, with bounded parallelism. Its signals write each result into the table, a QEventLoop runs
 * until finished, and the table is printed in the chosen format. Usage errors give 2; a failed
 * listen, no boxes, or any row not ok gives 1.
 */
#include "CliFleet.h"

#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <variant>

#include "discovery/AnnouncementWait.h"
#include "fleet/AddressList.h"
#include "fleet/BoxTarget.h"
#include "fleet/BrokerFile.h"
#include "fleet/FleetExport.h"
#include "fleet/FleetRun.h"
#include "fleet/FleetTable.h"

namespace cli {
namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

const char* const kUsage =
    "usage: ruze3-cli fleet status [--hosts FILE] [--seconds N] [--parallel K] [--format table|csv|json]\n"
    "       ruze3-cli fleet apply COMMAND [ARGS...] (--hosts FILE | --seconds N) [--parallel K] [--format ...]\n"
    "  boxes through the broker, alone or beside the others:\n"
    "       --serials FILE [--broker HOST[:PORT]] [--broker-user U --broker-password-file F] [--tls-ca FILE]\n"
    "  (--tls-ca: TLS to the broker, trusting the certificate authorities in FILE; the port is then 8883\n"
    "   unless given)\n";

enum class Format { Table, Csv, Json };

struct FleetOptions {
  bool apply = false;
  QString command;
  QStringList commandArgs;
  std::optional<std::string> hostsFile;
  std::optional<double> seconds;
  int parallel = fleet::kDefaultParallel;
  Format format = Format::Table;
  std::optional<std::string> serialsFile;
  std::optional<std::string> broker;  // HOST or HOST:PORT
  std::optional<std::string> brokerUser;
  std::optional<std::string> brokerPasswordFile;
  std::optional<std::string> tlsCa;
};

int Usage(const std::string& why) {
  std::fprintf(stderr, "ruze3-cli: %s\n%s", why.c_str(), kUsage);
  return kExitUsage;
}

// args[0] picks the subcommand. For apply, args[1] is the COMMAND and must not start with "--".
// After that, bare words become command arguments (apply only), so "apply set_heartbeat 30 --hosts
// F" gives commandArgs ["30"]. An option with no value left falls through to "unknown or
// incomplete option". The first error text is returned.
std::optional<std::string> ParseFleetArgs(const std::vector<std::string>& args, FleetOptions& o) {
  if (args.empty() || (args[0] != "status" && args[0] != "apply")) return "fleet needs status or apply";
  o.apply = args[0] == "apply";
  std::size_t i = 1;
  if (o.apply) {
    if (i >= args.size() || args[i].rfind("--", 0) == 0) return "fleet apply needs a COMMAND";
    o.command = QString::fromStdString(args[i++]);
  }
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--hosts" && hasValue) {
      o.hostsFile = args[++i];
    } else if (a == "--seconds" && hasValue) {
      char* end = nullptr;
      const double s = std::strtod(args[++i].c_str(), &end);
      // "" parses as 0 and NaN fails !(s > 0), so both are rejected, as is anything over one day.
      if (*end != '\0' || !(s > 0) || s > 86400) return "--seconds takes a number of seconds above 0";
      o.seconds = s;
    } else if (a == "--parallel" && hasValue) {
      char* end = nullptr;
      const long k = std::strtol(args[++i].c_str(), &end, 10);
      // strtol with a full-string check: "8x", "0" and "257" are all rejected.
      if (*end != '\0' || k < 1 || k > 256) return "--parallel takes a count from 1 to 256";
      o.parallel = static_cast<int>(k);
    } else if (a == "--serials" && hasValue) {
      o.serialsFile = args[++i];
    } else if (a == "--broker" && hasValue) {
      o.broker = args[++i];
    } else if (a == "--broker-user" && hasValue) {
      o.brokerUser = args[++i];
    } else if (a == "--broker-password-file" && hasValue) {
      o.brokerPasswordFile = args[++i];
    } else if (a == "--tls-ca" && hasValue) {
      o.tlsCa = args[++i];
    } else if (a == "--format" && hasValue) {
      const std::string f = args[++i];
      if (f == "table")
        o.format = Format::Table;
      else if (f == "csv")
        o.format = Format::Csv;
      else if (f == "json")
        o.format = Format::Json;
      else
        return "--format takes table, csv or json";
    } else if (a.rfind("--", 0) == 0) {
      return "unknown or incomplete option " + a;
    } else if (o.apply) {
      o.commandArgs << QString::fromStdString(a);
    } else {
      return "unexpected argument " + a;
    }
  }
  // These rules run after the loop, so the order of options on the command line does not matter.
  if (o.hostsFile && o.seconds) return "--hosts and --seconds: give one";
  // Status needs no target option: Fleet then listens for 3 seconds.
  if (o.apply && !o.hostsFile && !o.seconds && !o.serialsFile)
    return "fleet apply needs --hosts FILE or --seconds N (or --serials FILE)";
  if (!o.serialsFile && (o.broker || o.brokerUser || o.brokerPasswordFile || o.tlsCa))
    return "--broker, --broker-user, --broker-password-file and --tls-ca go with --serials FILE";
  if (o.brokerUser.has_value() != o.brokerPasswordFile.has_value())
    return "--broker-user and --broker-password-file go together";
  return std::nullopt;
}

// The broker from the options over the settings file's (which the fleet
// window writes) over the built-in one; an error text for a bad port or an
// unreadable password or CA file. A broker named without a port gets the
// usual one for its connection (8883 with TLS), not the file's.
std::optional<std::string> BrokerFrom(const FleetOptions& o, links::BrokerSettings& out) {
  out = fleet::ReadBrokerFile(fleet::DefaultBrokerFile());
  if (o.broker) {
    QString host = QString::fromStdString(*o.broker);
    // A port of 0 is kept when none is given. The split is at the last colon: "HOST:1884" gives
    // host "HOST" and port 1884. "HOST:" fails toUInt, and ":1884" leaves an empty host; both are
    // usage errors.
    out.port = 0;
    if (const qsizetype colon = host.lastIndexOf(QLatin1Char(':')); colon >= 0) {
      bool ok = false;
      const uint port = host.mid(colon + 1).toUInt(&ok);
      if (!ok || port < 1 || port > 65535) return "--broker takes HOST or HOST:PORT: " + *o.broker;
      out.port = static_cast<uint16_t>(port);
      host.truncate(colon);
    }
    if (host.isEmpty()) return "--broker takes HOST or HOST:PORT: " + *o.broker;
    out.host = host;
  }
  if (o.brokerUser) {
    QFile file(QString::fromStdString(*o.brokerPasswordFile));
    if (!file.open(QIODevice::ReadOnly)) return *o.brokerPasswordFile + ": " + file.errorString().toStdString();
    // The first line, so the file may end with a line break.
    QByteArray password = file.read(4096);
    if (const qsizetype end = password.indexOf('\n'); end >= 0) password.truncate(end);
    if (password.endsWith('\r')) password.chop(1);
    out.user = QByteArray::fromStdString(*o.brokerUser);
    out.password = password;
  }
  if (o.tlsCa) {
    // Unreadable is a mistake in the command, not the broker's failure.
    QFile file(QString::fromStdString(*o.tlsCa));
    if (!file.open(QIODevice::ReadOnly)) return *o.tlsCa + ": " + file.errorString().toStdString();
    // The file is opened only to prove it is readable; just its name is stored, and the file
    // closes at the end of the scope.
    out.caFile = file.fileName();
  }
  return std::nullopt;
}

// The boxes heard announcing within the time: the one place the CLI's fleet
// listens, so a change to how announcements are read stays here.
std::optional<std::vector<fleet::HeardBox>> BoxesHeardWithin(double seconds, std::string& error) {
  // Each announcement becomes a HeardBox with the sender's address, the announced name (empty when
  // unreadable) and the UTC time it was heard.
  std::vector<fleet::HeardBox> heard;
  const bool listened = discovery::ListenForBoxes(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::duration<double>(seconds)),
      [&heard](const discovery::AnnouncedBox& box) {
        heard.push_back({QString::fromStdString(box.address), box.announced.name.value_or(QString()),
                         QDateTime::currentDateTimeUtc()});
        return false;
      },
      &error);
  if (!listened) return std::nullopt;
  return heard;
}

QString TableText(const std::vector<fleet::BoxRow>& rows, bool withOutcome) {
  std::vector<QStringList> lines{fleet::Columns(withOutcome)};
  for (const fleet::BoxRow& row : rows) lines.push_back(fleet::Cells(fleet::RecordOf(row), withOutcome));
  std::vector<qsizetype> widths(static_cast<std::size_t>(lines[0].size()), 0);
  for (const QStringList& l : lines)
    for (qsizetype c = 0; c < l.size(); ++c)
      widths[static_cast<std::size_t>(c)] = std::max(widths[static_cast<std::size_t>(c)], l[c].size());
  QString out;
  for (const QStringList& l : lines) {
    QString line;
    for (qsizetype c = 0; c < l.size(); ++c) {
      line += c + 1 < l.size() ? l[c].leftJustified(widths[static_cast<std::size_t>(c)] + 2) : l[c];
    }
    // Only the padding at the end goes: a row by serial has no address to
    // start with, and its cells stay under their headings.
    while (line.endsWith(QLatin1Char(' '))) line.chop(1);
    out += line + QLatin1Char('\n');
  }
  return out;
}

}  // namespace

int Fleet(const std::vector<std::string>& args) {
  FleetOptions o;
  if (auto why = ParseFleetArgs(args, o)) return Usage(*why);
  // The setting is parsed before the broker or any target, so a bad command is a usage error
  // before any file is read or anything is sent.
  std::optional<fleet::FleetSetting> setting;
  if (o.apply) {
    auto parsed = fleet::ParseSetting(o.command, o.commandArgs);
    if (auto* why = std::get_if<QString>(&parsed)) return Usage(why->toStdString());
    setting = std::get<fleet::FleetSetting>(parsed);
  }

  links::BrokerSettings broker;
  if (auto why = BrokerFrom(o, broker)) return Usage(*why);

  fleet::FleetTable table;
  if (o.serialsFile) {
    fleet::AddressList list;
    QString error;
    if (!fleet::ReadSerialFile(QString::fromStdString(*o.serialsFile), list, error)) return Usage(error.toStdString());
    // A single bad line stops the whole run before anything is sent.
    if (!list.bad.empty()) {
      return Usage(*o.serialsFile + ": lines that are no serial number (nothing was sent):\n" +
                   fleet::DescribeBadLines(list.bad).toStdString());
    }
    for (const QString& serial : list.addresses) table.Add(fleet::SerialTarget(serial));
  }
  if (o.hostsFile) {
    fleet::AddressList list;
    QString error;
    if (!fleet::ReadAddressFile(QString::fromStdString(*o.hostsFile), list, error)) return Usage(error.toStdString());
    if (!list.bad.empty()) {
      return Usage(*o.hostsFile + ": lines that are no address (nothing was sent):\n" +
                   fleet::DescribeBadLines(list.bad).toStdString());
    }
    for (const QString& a : list.addresses) table.Add(a);
  } else if (o.seconds || !o.serialsFile) {
    std::string error;
    const auto heard = BoxesHeardWithin(o.seconds.value_or(3), error);
    if (!heard) {
      std::fprintf(stderr, "ruze3-cli: %s\n", error.c_str());
      return kExitFailed;
    }
    table.Merge(*heard);
  }
  if (table.Rows().empty()) {
    std::fprintf(stderr, "ruze3-cli: no boxes to ask\n");
    return kExitFailed;
  }

  // The broker and the parallel limit are set before StartApply or StartStatus.
  fleet::FleetRun run;
  run.SetParallel(o.parallel);
  run.SetBroker(broker);
  QObject::connect(&run, &fleet::FleetRun::statusArrived,
                   [&table](int, const QString& address, const fleet::BoxStatus& status) {
                     table.SetStatus(address, status, QDateTime::currentDateTimeUtc());
                   });
  QObject::connect(
      &run, &fleet::FleetRun::applyArrived,
      [&table](int, const QString& address, const fleet::ApplyResult& result) { table.SetApplied(address, result); });
  QEventLoop loop;
  // quit is connected before the run starts. A run that is already over after Start leaves
  // Running() false, so exec is skipped and never waits.
  QObject::connect(&run, &fleet::FleetRun::finished, &loop, &QEventLoop::quit);
  if (setting) {
    // Every target gets an applied entry (a default ApplyResult) before any result arrives.
    for (const QString& a : table.Targets()) table.SetApplied(a, {});
    run.StartApply(table.Targets(), *setting);
  } else {
    // The interfaces' addresses too, so that every format holds what the window's export holds.
    run.StartStatus(table.Targets(), true);
  }
  // Every box's exchanges are bounded, so the run ends by itself.
  if (run.Running()) loop.exec();

  const std::vector<fleet::BoxRow>& rows = table.Rows();
  QByteArray out;
  switch (o.format) {
    case Format::Json:
      out = fleet::ToJson(rows);
      break;
    case Format::Csv:
      out = fleet::ToCsv(rows);
      break;
    case Format::Table:
      out = TableText(rows, o.apply).toUtf8();
      break;
  }
  // fwrite writes the bytes as formatted, with no text conversion.
  std::fwrite(out.constData(), 1, static_cast<std::size_t>(out.size()), stdout);
  std::fflush(stdout);
  // Every row is printed first; any row whose record is not ok then makes the exit code 1.
  for (const fleet::BoxRow& row : rows)
    if (!fleet::RecordOf(row).ok) return kExitFailed;
  return kExitOk;
}

}  // namespace cli
