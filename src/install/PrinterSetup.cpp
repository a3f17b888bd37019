/*
 * Drives the print spooler for the set-up wizard: it keeps a run-long table of ports (name to
 * device URI), turns a chosen driver into a spooler queue, moves queues between box addresses,
 * checks which programs a driver needs, and prints and follows a test page. Port lookups use the
 * in-process table first and fall back to the spooler's queue list. Spooler calls go through
 * CupsThread: Run hands back the result, while Post returns a CupsCall to Wait on later. When the
 * spooler denies a change for lack of rights, making and moving queues are retried through the
 * desktop's printer administration service.
 */
#include "PrinterSetup.h"

#include <algorithm>
#include <arpa/inet.h>
#include <grp.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "install/DriverMatch.h"
#include "links/net/DeviceUri.h"
#include "platform/PrinterAdminBus.h"
#include "platform/TcpSocket.h"
#include "util/Helpers.h"

namespace install {

namespace {

// The context this file's texts are translated in.
struct Tr {
  // Gives Tr::tr, so texts here are translated under the PrinterSetup context.
  Q_DECLARE_TR_FUNCTIONS(PrinterSetup)
};

// One port recorded in this run: the name the wizard gave it and the device URI it stands for.
struct TPort {
  QString name;
  QString uri;
};

// Ports made in this run. Only the user-interface thread makes them, but
// the CLI and tests may come from elsewhere: keep a lock.
QMutex &PortsLock() {
  // Function-local statics, so the lock and the table exist before first use whatever the order of
  // static initialisation.
  static QMutex m;
  return m;
}
std::vector<TPort> &Ports() {
  // Entries are never removed; RecordPort overwrites the URI of a name already present.
  static std::vector<TPort> ports;
  return ports;
}

// Ignores case for A-Z only; any other character, accented letters included, must match exactly.
// For example, "Port_A" and "port_a" match, but "É" and "é" do not.
bool SameAscii(const QString &a, const QString &b) {
  if (a.size() != b.size())
    return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    char16_t x = a[i].unicode(), y = b[i].unicode();
    if (x >= 'A' && x <= 'Z')
      x = char16_t(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z')
      y = char16_t(y - 'A' + 'a');
    if (x != y)
      return false;
  }
  return true;
}

// Lists the spooler's queues on the spooler thread; status, when not null, receives how the
// listing went.
std::vector<Spooler::QueueInfo> Queues(Spooler::Status *status) {
  return CupsThread::Instance().Run(
      [status] { return Spooler::GetQueues(status); });
}

// The URI recorded for name in this run, compared ignoring ASCII case; empty when there is none.
QString RecordedUri(const QString &name) {
  QMutexLocker hold(&PortsLock());
  for (const TPort &p : Ports())
    if (SameAscii(p.name, name))
      return p.uri;
  return {};
}

// A port that prints over TCP: to the box's address, or found by its serial.
bool IsTcpUri(const QString &uri) {
  return uri.startsWith(QLatin1String("socket://")) ||
         uri.startsWith(QLatin1String("ruze3://"));
}

QString QueuePortUri(const QString &name, bool tcpOnly) {
  for (const Spooler::QueueInfo &q : Queues(nullptr))
    if (SameAscii(q.deviceUri, name) && (!tcpOnly || IsTcpUri(q.deviceUri)))
      return q.deviceUri;
  return {};
}

// Decided by extension alone, so a path that does not exist still counts as an INF file.
bool IsInfFile(const QString &path) {
  return path.endsWith(QLatin1String(".inf"), Qt::CaseInsensitive);
}
// Unlike IsInfFile, this also requires an existing regular file, so a name ending in .ppd that is
// not on disk is treated by AddPrinterQueue as a spooler ppd-name.
bool IsPpdFile(const QString &path) {
  return path.endsWith(QLatin1String(".ppd"), Qt::CaseInsensitive) &&
         QFileInfo(path).isFile();
}

// True when the effective group or any supplementary group is the named one; false when the group
// is unknown. getgroups fails when the process has more than 256 supplementary groups; n is then
// -1 and only the effective group is checked.
bool InGroup(const char *group) {
  const struct group *g = getgrnam(group);
  if (!g)
    return false;
  if (getegid() == g->gr_gid)
    return true;
  gid_t groups[256];
  const int n = getgroups(256, groups);
  for (int i = 0; i < n; ++i)
    if (groups[i] == g->gr_gid)
      return true;
  return false;
}

} // namespace

// ---- ports ----

QString SocketUri(const QString &ip, int port) {
  // The address as the box is reached: dotted decimal, whatever form
  // (octal or hex parts) the user typed.
  in_addr a{};
  a.s_addr = inet_addr(ip.toLatin1().constData());
  return QStringLiteral("socket://%1:%2/?snmp=false")
      .arg(QString::fromLatin1(inet_ntoa(a)))
      .arg(port);
}

QString PortNameFor(const QString &model, const QString &ip,
                    const QString &port) {
  return model + QLatin1Char('_') + ip + QLatin1Char('_') + port;
}

namespace {

bool RecordPort(const QString &name, const QString &uri);

} // namespace

bool AddPrinterPort(const QString &name, const QString &ip, int port) {
  // Rejects an empty name, an address IsLegalIP refuses, or a port outside 1..65535 before
  // anything is recorded.
  if (name.isEmpty() || !util::IsLegalIP(ip) || port < 1 || port > 65535)
    return false;
  return RecordPort(name, SocketUri(ip, port));
}

// Builds the URI of a port that finds the box by serial, with the address normalised as in
// SocketUri as the host to try. Returns empty when the inputs fail validation or the formatted URI
// does not parse back.
QString FollowUri(const QString &serial, const QString &ip, int port) {
  if (!util::IsLegalIP(ip) || port < 1 || port > 65535)
    return {};
  in_addr a{};
  a.s_addr = inet_addr(ip.toLatin1().constData());
  const std::string uri = links::FormatDeviceUri(
      {serial.toStdString(), uint16_t(port), inet_ntoa(a)});
  // The backend's own reader decides what a serial may be.
  return links::ParseDeviceUri(uri) ? QString::fromStdString(uri) : QString();
}

// Validation happens in FollowUri; when it returns empty, nothing is recorded.
bool AddFollowingPort(const QString &name, const QString &serial,
                      const QString &ip, int port) {
  const QString uri = FollowUri(serial, ip, port);
  if (name.isEmpty() || uri.isEmpty())
    return false;
  return RecordPort(name, uri);
}

// Looks for an executable ruze3 backend under CUPS_SERVERBIN, by default
// /usr/lib/cups/backend/ruze3.
bool FollowBackendInstalled() {
  const QString serverBin =
      qEnvironmentVariable("CUPS_SERVERBIN", QStringLiteral("/usr/lib/cups"));
  return QFileInfo(serverBin + QStringLiteral("/backend/ruze3")).isExecutable();
}

namespace {

// Stores or updates name in the run's port table, then reports whether it now names a TCP port.
bool RecordPort(const QString &name, const QString &uri) {
  {
    // The lock is scoped to this block because IsPortExists and CheckTcpPortExist below take it
    // again through RecordedUri. QMutex is not recursive, so holding it across those calls would
    // block forever.
    QMutexLocker hold(&PortsLock());
    bool found = false;
    // Every entry with the same name (ASCII case ignored) gets the new URI, so a name maps to its
    // latest address.
    for (TPort &p : Ports())
      if (SameAscii(p.name, name)) {
        p.uri = uri; // the same name now means the address just given
        found = true;
      }
    if (!found)
      Ports().push_back({name, uri});
  }
  // The port is there at once; the bounded wait stays for a spooler that
  // would make ports by itself.
  constexpr qint64 kWaitMs = 10000;
  QElapsedTimer since;
  since.start();
  // Polls once a second for up to ten seconds. The URI was just recorded, so the first check finds
  // it and no delay runs.
  bool exists = IsPortExists(name);
  while (!exists && since.elapsed() < kWaitMs) {
    util::Delay(1000);
    exists = IsPortExists(name);
  }
  return CheckTcpPortExist(name);
}

} // namespace

// A port exists when it has a device URI, either recorded in this run or found among the queues.
bool IsPortExists(const QString &name) {
  return !PortDeviceUri(name).isEmpty();
}

// A recorded URI decides alone, even when a queue also matches; only unrecorded names are looked
// up in the queues, and then only among TCP URIs.
bool CheckTcpPortExist(const QString &name) {
  const QString recorded = RecordedUri(name);
  if (!recorded.isEmpty())
    return IsTcpUri(recorded);
  return !QueuePortUri(name, true).isEmpty();
}

QString PortDeviceUri(const QString &name) {
  const QString recorded = RecordedUri(name);
  return recorded.isEmpty() ? QueuePortUri(name, false) : recorded;
}

// ---- queues ----

QString QueueNameFor(const QString &printerName) {
  // The spooler refuses control characters, blanks, DEL and / \ ? ' " #;
  // "@" and "%" would be read as host or escape markers by clients.
  QString out;
  // Each run of refused characters becomes one underscore. " HP LaserJet #1 /Office" gives
  // "HP_LaserJet_1_Office": the trim drops the leading blank, and "#" and "/" follow an underscore
  // already written.
  for (QChar c : printerName.trimmed()) {
    const char16_t u = c.unicode();
    const bool bad = u <= 0x20 || u == 0x7F || !c.isPrint() ||
                     QStringView(u"/\\?'\"#@%,").contains(c);
    if (bad) {
      if (!out.endsWith(QLatin1Char('_')))
        out += QLatin1Char('_');
    } else {
      out += c;
    }
  }
  // Underscores left at either end, including ones the user typed, are dropped.
  while (out.startsWith(QLatin1Char('_')))
    out.remove(0, 1);
  while (out.endsWith(QLatin1Char('_')))
    out.chop(1);
  // The limit counts UTF-8 bytes, not characters. A low surrogate at the end is chopped together
  // with its high surrogate, so no half pair remains.
  constexpr int kMaxBytes = 127;
  while (out.toUtf8().size() > kMaxBytes)
    out.chop(out.at(out.size() - 1).isLowSurrogate() ? 2 : 1);
  // A name made only of refused characters yields the fallback "printer".
  return out.isEmpty() ? QStringLiteral("printer") : out;
}

// An empty serverRoot means CUPS_SERVERROOT, by default /etc/cups.
QString SpoolerAdminGroup(const QString &serverRoot) {
  // cupsd lets the members of its SystemGroup administer printers; Debian
  // names lpadmin there. The first group named that exists is the one to join.
  const QString root =
      serverRoot.isEmpty()
          ? qEnvironmentVariable("CUPS_SERVERROOT", QStringLiteral("/etc/cups"))
          : serverRoot;
  QFile conf(root + QStringLiteral("/cups-files.conf"));
  QFile fallback(root + QStringLiteral("/cupsd.conf"));
  // cups-files.conf is read first. cupsd.conf is used only when the first cannot be opened or has
  // no SystemGroup line within the lines read.
  for (QFile *f : {&conf, &fallback}) {
    if (!f->open(QIODevice::ReadOnly))
      continue;
    // At most 2000 lines of up to 4096 bytes each are read, which bounds the work on a large or
    // odd file.
    for (int n = 0; n < 2000 && !f->atEnd(); ++n) {
      const QStringList words = QString::fromUtf8(f->readLine(4096))
                                    .simplified()
                                    .split(QLatin1Char(' '));
      if (words.size() < 2 || words[0].compare(QLatin1String("SystemGroup"),
                                               Qt::CaseInsensitive) != 0)
        continue;
      // The first listed group other than root that exists on this system wins: "SystemGroup root
      // lpadmin sys" gives lpadmin when lpadmin exists.
      for (int i = 1; i < words.size(); ++i) {
        const QByteArray name = words[i].toLocal8Bit();
        if (name != "root" && getgrnam(name.constData()))
          return words[i];
      }
      // When no listed group other than root exists, the first listed word is returned, root
      // included.
      if (words.size() > 1)
        return words[1];
    }
  }
  // Used when neither file gives a SystemGroup line.
  return QStringLiteral("lpadmin");
}

// Builds the user-facing reason for a failed spooler call: an unreachable spooler, a plain
// refusal, or, for a denial, also how to join the admin group.
QString RefusalText(const Spooler::Status &status) {
  if (status.unreachable) {
    return Tr::tr("The print spooler is not running, or cannot be reached: %1\n"
                  "Start it (sudo systemctl start cups) and try again.")
        .arg(status.reason);
  }
  QString text = Tr::tr("The print spooler refused: %1").arg(status.reason);
  if (status.denied) {
    const QString group = SpoolerAdminGroup();
    text += Tr::tr("\nAdding printers needs the right to administer printers. "
                   "Ask an administrator to add your user to the %1 group "
                   "(sudo usermod -aG %1 %2), then log in again.")
                .arg(group, QString::fromLocal8Bit(qgetenv("USER")));
    // When the user is already a member, the added line names the spooler's policy as the cause
    // rather than the group.
    if (InGroup(group.toLocal8Bit().constData()))
      text += Tr::tr("\nYou are in the %1 group already: the spooler's policy "
                     "refuses it.")
                  .arg(group);
  }
  return text;
}

QString BoxLocation(const QString &boxName, const QString &address) {
  return boxName.trimmed().isEmpty()
             ? Tr::tr("Print server %1").arg(address)
             : QStringLiteral("%1 (%2)").arg(boxName.trimmed(), address);
}

// Makes a spooler queue for a printer reachable through PortName, with inffile choosing the
// driver. An INF path is matched against the spooler's drivers, a PPD file on disk is passed as
// the queue's PPD file, and anything else is taken as a spooler ppd-name. Returns early with
// needsRawConsent set and no queue made when an INF model has no fitting spooler driver and
// rawIfNoDriver is false.
InstallResult AddPrinterQueue(const QString &DisplayName,
                              const QString &ModelName, const QString &PortName,
                              const QString &inffile, const QString &location,
                              bool rawIfNoDriver) {
  InstallResult r;
  // The port must already be known, from this run's table or an existing queue; otherwise nothing
  // is sent to the spooler.
  const QString uri = PortDeviceUri(PortName);
  if (uri.isEmpty()) {
    r.reason = Tr::tr("The port %1 does not exist").arg(PortName);
    return r;
  }
  Spooler::QueueRequest req;
  req.info = DisplayName;
  req.deviceUri = uri;
  req.location = location;
  if (IsInfFile(inffile)) {
    // The printer's own CUPS driver, when the spooler has one of that model,
    // graded as the recommendation grades a printer's device id: the INF
    // names the maker and the model (a close fit, such as the driver of a
    // model range, will do).
    auto [drivers, status] = RequestSystemDrivers().Wait();
    // A local list, not the run's catalogue, so reading the INF here adds nothing to what the
    // wizard shows.
    ModelList models;
    LoadPrintDriverDefsFromFile(inffile, models);
    const std::optional<PrinterModel> fromInf = models.FindByName(ModelName);
    // The INF's device id, when the model is found in it, lets the grading go by maker and model
    // rather than by the name alone.
    const QString deviceId = fromInf ? fromInf->deviceId : QString();
    // A failed driver listing gives an empty recommendation, which leads to the raw-consent or raw
    // branch below.
    const DriverRecommendation match =
        status.ok ? RecommendInstalledDriver(drivers, ModelName, deviceId)
                  : DriverRecommendation();
    if (match.fit == DriverFit::Exact || match.fit == DriverFit::Close) {
      // match.index points into drivers, the spooler's own list, so driverRef is a spooler
      // ppd-name.
      const PrinterModel &own = drivers[size_t(match.index)];
      req.ppdName = own.driverRef;
      r.note = Tr::tr("The driver \"%1\" comes from a Windows INF file, which "
                      "this computer cannot run; "
                      "the spooler's driver \"%2\" for the same printer was "
                      "used instead.")
                   .arg(ModelName, own.name);
    } else if (!rawIfNoDriver) {
      r.needsRawConsent = true;
      r.reason = Tr::tr("The driver \"%1\" comes from a Windows INF file, "
                        "which this computer cannot run, and the "
                        "spooler has no driver for this printer. A raw queue "
                        "would pass jobs to the printer "
                        "unchanged: only programs that send the printer's own "
                        "language could print to it. "
                        "Make a raw queue?")
                     .arg(ModelName);
      return r;
    } else {
      // Reached only when rawIfNoDriver is true.
      req.ppdName = kRawPpdName;
    }
  } else if (IsPpdFile(inffile)) {
    req.ppdFile = inffile;
  } else {
    // Neither an INF nor an existing PPD file: inffile is used as a ppd-name as it stands,
    // kRawPpdName included.
    req.ppdName = inffile;
  }
  // Covers both the raw fallback above and a caller passing kRawPpdName directly.
  if (req.ppdName == kRawPpdName) {
    r.rawQueue = true;
    r.note =
        Tr::tr("The queue was made as a raw queue: jobs reach the printer "
               "unchanged, so only programs that send the "
               "printer's own language (labels, receipts) can print to it.");
  }

  // All spooler work in one go on its thread: pick a free name, then add.
  const QString base = QueueNameFor(DisplayName);
  // Listing and adding run in one call on the spooler thread, so the free name is picked from a
  // list taken right before the add.
  const Spooler::Status status = CupsThread::Instance().Run([&req, &r, base] {
    Spooler::Status s;
    const std::vector<Spooler::QueueInfo> queues = Spooler::GetQueues(&s);
    if (!s.ok)
      return s;
    QString name = base;
    // Tries base, then base_2, base_3 and so on until no queue has the name, case ignored. With
    // "Office" and "office_2" taken, the name is "Office_3". base is cut so that base plus suffix
    // stays within 127 characters.
    for (int n = 2;; ++n) {
      bool taken = false;
      for (const Spooler::QueueInfo &q : queues)
        taken = taken || q.name.compare(name, Qt::CaseInsensitive) == 0;
      if (!taken)
        break;
      const QString suffix = QStringLiteral("_%1").arg(n);
      name = base.left(127 - suffix.size()) + suffix;
    }
    req.name = name;
    r.queueName = name;
    // req and r are captured by reference and filled on the spooler thread before Run hands back
    // its result.
    return Spooler::AddQueue(req);
  });
  // reason is set from the refusal before the service retry, so a second failure is appended to
  // it.
  r.ok = status.ok;
  r.denied = status.denied;
  if (!status.ok)
    r.reason = RefusalText(status);
  // The request already carries the chosen name, so the service is asked for the same queue the
  // spooler refused.
  if (status.denied) {
    // A desktop user outside the administrators' group: the desktop's
    // printer administration service asks the system's authentication
    // prompt and makes the queue. Off this thread, the prompt may take long.
    platform::AdminQueueRequest admin{req.name,
                                      req.deviceUri,
                                      req.ppdName,
                                      req.ppdFile,
                                      req.info,
                                      req.location,
                                      QStringLiteral("retry-job")};
    // Also runs on the spooler thread; the authentication prompt may keep it waiting.
    const platform::AdminResult through = CupsThread::Instance().Run([&admin] {
      if (!platform::PrinterAdminServiceAvailable())
        return platform::AdminResult{false, true, QString()};
      return platform::AddQueueThroughService(admin);
    });
    // True whenever a service answered, whether or not it made the queue.
    r.throughAdminService = !through.unavailable;
    // A service success overrides the spooler's denial and clears the reason.
    if (through.ok) {
      r.ok = true;
      r.denied = false;
      r.reason.clear();
    } else if (!through.unavailable) {
      r.reason += Tr::tr("\nThe system's printer administration service did "
                         "not make it either: %1")
                      .arg(through.error);
    }
  }
  return r;
}

// True when some queue has name as its name or its description.
bool CheckInstalledPrintName(const QString &name) {
  return !FindQueueFor(name).isEmpty();
}

// Only tries a TCP connect within timeoutMs; no data is sent.
ActionResult CheckPrinterPort(const QString &ip, int port, int timeoutMs) {
  platform::TcpSocket socket;
  if (socket.Connect(ip, uint16_t(port), timeoutMs))
    return {true, {}};
  return {false, Tr::tr("The printer's port %1:%2 on the print server does not "
                        "answer (%3). Check that the "
                        "print server is on and reachable, and that a printer "
                        "is connected to that port.")
                     .arg(ip)
                     .arg(port)
                     .arg(socket.ErrorText())};
}

// Collects the programs a PPD's driver runs. Filters are the last word of each *cupsFilter or
// *cupsFilter2 value. Renderers are the program of each pipe step of *FoomaticRIPCommandLine, plus
// any IJS server it names.
DriverPrograms ProgramsOfPpd(const QByteArray &ppdText) {
  DriverPrograms out;
  // A value in quotes may run over several lines (Foomatic's command line
  // does).
  auto quoted = [&](qsizetype from) -> QByteArray {
    // The opening quote must be on the keyword's own line; the closing one may be on a later line.
    const qsizetype open = ppdText.indexOf('"', from);
    const qsizetype eol = ppdText.indexOf('\n', from);
    if (open < 0 || (eol >= 0 && open > eol))
      return {};
    const qsizetype close = ppdText.indexOf('"', open + 1);
    return close < 0 ? QByteArray() : ppdText.mid(open + 1, close - open - 1);
  };
  for (qsizetype at = 0; at < ppdText.size();) {
    qsizetype eol = ppdText.indexOf('\n', at);
    if (eol < 0)
      eol = ppdText.size();
    const QByteArray line = ppdText.mid(at, eol - at);
    // "application/vnd.cups-raster 0 rastertolabel" yields rastertolabel; a last word of "-" names
    // no program and is skipped.
    if (line.startsWith("*cupsFilter:") || line.startsWith("*cupsFilter2:")) {
      const QList<QByteArray> words = quoted(at).simplified().split(' ');
      if (!words.isEmpty() && words.last() != "-" && !words.last().isEmpty())
        out.filters << QString::fromUtf8(words.last());
    } else if (line.startsWith("*FoomaticRIPCommandLine:")) {
      // A "&&" at the end of a line joins it to the next, even within a word.
      const QByteArray command = quoted(at)
                                     .replace("&&\r\n", "")
                                     .replace("&&\n", "")
                                     .replace("&&", " ");
      // After the joins, "gs -q&&\n -sDEVICE=ijs && x" reads "gs -q -sDEVICE=ijs   x"; each "|"
      // then starts a separate step.
      for (const QByteArray &step : command.split('|')) {
        const QList<QByteArray> words = step.simplified().split(' ');
        // The first word of a step that is neither an option nor an assignment is its program; a
        // leading "(" of a subshell is stripped first.
        for (QByteArray word : words) {
          while (word.startsWith('('))
            word.remove(0, 1);
          if (word.startsWith('-') || word.contains('='))
            continue;
          // Foomatic's placeholders stick to the word they follow
          // ("cat%A%B%Z"): the program's name ends at the first '%'.
          word.truncate(word.indexOf('%') < 0 ? word.size()
                                              : word.indexOf('%'));
          // A word made only of placeholders, such as "%A", is skipped and the next word is tried.
          if (word.isEmpty())
            continue;
          const QString program = QString::fromUtf8(word);
          if (!out.renderers.contains(program))
            out.renderers << program;
          // Only one program is taken per pipe step.
          break;
        }
        // Ghostscript's IJS device starts the named server, a program of its
        // own ("-sIjsServer=hpijs%A%B": Foomatic's options follow the %).
        constexpr qsizetype kIjs = sizeof("-sIjsServer=") - 1;
        // In "gs -sDEVICE=ijs -sIjsServer=hpijs%A%B", the renderers are gs and hpijs.
        for (const QByteArray &word : words) {
          if (!word.startsWith("-sIjsServer="))
            continue;
          const QByteArray server = word.mid(kIjs).split('%').first();
          if (!server.isEmpty() &&
              !out.renderers.contains(QString::fromUtf8(server)))
            out.renderers << QString::fromUtf8(server);
        }
      }
    }
    // Moves on to the next line, so lines inside a multi-line quoted value are checked as well.
    at = eol + 1;
  }
  return out;
}

// Filters that are not absolute paths are looked for in CUPS_SERVERBIN/filter (by default
// /usr/lib/cups/filter); renderers that are not absolute are searched on PATH. Each missing name
// appears once, in the order found.
QStringList MissingPrograms(const DriverPrograms &programs) {
  QStringList missing;
  const QString serverBin =
      qEnvironmentVariable("CUPS_SERVERBIN", QStringLiteral("/usr/lib/cups"));
  for (const QString &f : programs.filters) {
    const QString path = f.startsWith(QLatin1Char('/'))
                             ? f
                             : serverBin + QStringLiteral("/filter/") + f;
    if (!QFileInfo(path).isExecutable() && !missing.contains(f))
      missing << f;
  }
  for (const QString &r : programs.renderers) {
    const bool found = r.startsWith(QLatin1Char('/'))
                           ? QFileInfo(r).isExecutable()
                           : !QStandardPaths::findExecutable(r).isEmpty();
    if (!found && !missing.contains(r))
      missing << r;
  }
  return missing;
}

namespace {

// On the spooler's thread: the PPD comes from the spooler.
QStringList MissingDriverProgramsHere(const PrinterModel &driver) {
  // An empty list means nothing is known to be missing. Raw drivers, INF entries, and PPD texts
  // that cannot be fetched or opened all give it.
  QByteArray text;
  if (driver.source == DriverSource::Spooler) {
    if (driver.driverRef == kRawPpdName)
      return {};
    Spooler::Status status;
    text = Spooler::GetPpdText(driver.driverRef, &status);
    if (!status.ok)
      return {};
  } else if (driver.source == DriverSource::PpdFile) {
    QFile file;
    if (!InfFile::OpenRegular(driver.driverRef, file, nullptr))
      return {};
    // At most 8 MiB of the PPD is read.
    text = file.read(8 * 1024 * 1024);
  } else {
    return {};
  }
  return MissingPrograms(ProgramsOfPpd(text));
}

} // namespace

// Blocks until the spooler thread has the answer; driver is copied into the task.
QStringList MissingDriverPrograms(const PrinterModel &driver) {
  return CupsThread::Instance().Run(
      [driver] { return MissingDriverProgramsHere(driver); });
}

// Returns at once; the caller waits on the CupsCall when it needs the list.
CupsCall<QStringList> RequestMissingDriverPrograms(const PrinterModel &driver) {
  return CupsThread::Instance().Post(
      [driver] { return MissingDriverProgramsHere(driver); });
}

// {"foomatic-rip", "hpijs"} gives "needs foomatic-rip, hpijs"; nothing missing gives an empty
// text.
QString DriverNeedsText(const QStringList &missing) {
  return missing.isEmpty()
             ? QString()
             : Tr::tr("needs %1").arg(missing.join(QStringLiteral(", ")));
}

// A blank id returns nothing without asking the spooler; the call's status is not passed back.
QStringList SpoolerDriversForDevice(const QString &ieee1284) {
  if (ieee1284.trimmed().isEmpty())
    return {};
  return CupsThread::Instance().Run([ieee1284] {
    Spooler::Status status;
    return Spooler::DriversForDevice(ieee1284, &status);
  });
}

// Picks a driver with RecommendDriver, then checks that its programs are present. A pick with
// missing programs is removed and the grading runs again, up to eight times. The index returned
// refers to catalogue, not to the shortened copy.
DriverRecommendation RecommendInstalledDriver(
    const std::vector<PrinterModel> &catalogue, const QString &printerModel,
    const QString &ieee1284,
    const std::function<QStringList(const PrinterModel &)> &missing,
    const std::function<QStringList(const QString &)> &spoolerMatches) {
  // Only the chosen driver is checked (asking for every PPD of a large
  // collection would take long); a few tries are plenty in practice.
  constexpr int kTries = 8;
  // The spooler's own match only adds to ours when the drivers are its own.
  const bool fromSpooler = std::any_of(
      catalogue.begin(), catalogue.end(),
      [](const PrinterModel &m) { return m.source == DriverSource::Spooler; });
  // Asks the spooler for its own matches only when some entry came from it and a callback was
  // given.
  const QStringList matched =
      fromSpooler && spoolerMatches ? spoolerMatches(ieee1284) : QStringList();
  std::vector<PrinterModel> left = catalogue;
  // original maps each index of left back to its index in catalogue.
  std::vector<int> original(catalogue.size());
  for (size_t i = 0; i < original.size(); ++i)
    original[i] = int(i);
  for (int t = 0; t < kTries; ++t) {
    const DriverRecommendation r =
        RecommendDriver(left, printerModel, ieee1284, matched);
    // When nothing fitting is left, the result is passed on as it is.
    if (r.index < 0)
      return r;
    // For example, of five drivers the pick at 2 lacks a program and is removed. left then maps to
    // 0, 1, 3, 4, so a second pick at 2 returns original index 3.
    if (missing(left[size_t(r.index)]).isEmpty())
      return {original[size_t(r.index)], r.fit};
    left.erase(left.begin() + r.index);
    original.erase(original.begin() + r.index);
  }
  // After eight rejected picks, no driver is recommended.
  return {};
}

std::optional<std::pair<QString, QString>>
QueueForPrinter(const QString &ip, int port, const QString &serial) {
  const QString wanted = SocketUri(ip, port);
  const QString bare =
      wanted.left(wanted.indexOf(QLatin1Char('/'), int(qstrlen("socket://"))));
  // A queue that follows the box names it by serial, wherever it was then.
  for (const Spooler::QueueInfo &q : Queues(nullptr)) {
    const QString uri = q.deviceUri;
    const std::optional<links::DeviceUri> follows =
        links::ParseDeviceUri(uri.toStdString());
    // Requiring the end of the URI, a "/" or a "?" after bare keeps a search for port 910 from
    // matching a queue on 9100.
    if (uri == bare || uri.startsWith(bare + QLatin1Char('/')) ||
        uri.startsWith(bare + QLatin1Char('?')) ||
        (!serial.isEmpty() && follows &&
         follows->serial == serial.toStdString() && follows->port == port))
      return std::make_pair(q.name, q.info);
  }
  return std::nullopt;
}

// An exact, case-sensitive match on queue name or description; the first hit wins.
QString FindQueueFor(const QString &name) {
  for (const Spooler::QueueInfo &q : Queues(nullptr))
    if (q.name == name || q.info == name)
      return q.name;
  return {};
}

namespace {

// "socket://IP:" with the address as the queues are made with it.
QString SocketPrefix(const QString &ip) {
  const QString any = SocketUri(ip, 1);
  return any.left(any.lastIndexOf(QLatin1Char(':')) + 1);
}

// The port of a socket:// URI for the box at ip ("socket://IP:PORT", with or
// without a path and options) and the length of the URI up to it; port 0
// for any other URI.
std::pair<int, qsizetype> SocketPortAt(const QString &uri, const QString &ip) {
  const QString prefix = SocketPrefix(ip);
  if (!uri.startsWith(prefix))
    return {0, 0};
  qsizetype end = prefix.size();
  while (end < uri.size() && uri[end].isDigit())
    ++end;
  if (end < uri.size() && uri[end] != QLatin1Char('/') &&
      uri[end] != QLatin1Char('?'))
    return {0, 0};
  bool ok = false;
  const int port = uri.mid(prefix.size(), end - prefix.size()).toInt(&ok);
  // No digits, port 0, or a port above 65535 also give 0.
  return ok && port > 0 && port <= 65535 ? std::make_pair(port, end)
                                         : std::make_pair(0, qsizetype(0));
}

} // namespace

std::vector<QueueAtAddress> QueuesPrintingTo(const QString &ip) {
  std::vector<QueueAtAddress> out;
  if (!util::IsLegalIP(ip))
    return out;
  for (const Spooler::QueueInfo &q : Queues(nullptr))
    if (const int port = SocketPortAt(q.deviceUri, ip).first)
      out.push_back({q.name, q.info, port});
  return out;
}

ActionResult MoveQueues(const QString &oldIp, const QString &newIp) {
  if (!util::IsLegalIP(oldIp) || !util::IsLegalIP(newIp))
    return {false, Tr::tr("Not an IPv4 address")};
  QStringList failed;
  for (const Spooler::QueueInfo &q : Queues(nullptr)) {
    QString moved;
    if (const auto [port, end] = SocketPortAt(q.deviceUri, oldIp); port) {
      // The same port and options ("/?snmp=false"), the new address.
      moved = SocketPrefix(newIp) +
              q.deviceUri.mid(end - QString::number(port).size());
    } else if (std::optional<links::DeviceUri> follows =
                   links::ParseDeviceUri(q.deviceUri.toStdString());
               follows && follows->host == oldIp.toStdString()) {
      // A queue that follows the box keeps its serial: only the hint of
      // where to ask first changes.
      follows->host = newIp.toStdString();
      moved = QString::fromStdString(links::FormatDeviceUri(*follows));
    } else {
      continue;
    }
    // The spooler is asked one queue at a time; the queue list was taken once, before the loop.
    const Spooler::Status s = CupsThread::Instance().Run(
        [&] { return Spooler::SetDeviceUri(q.name, moved); });
    if (s.ok)
      continue;
    QString why = RefusalText(s);
    // The same fallback as in AddPrinterQueue: a denied change is retried through the
    // administration service.
    if (s.denied) {
      // As when the queue was made: the desktop's administration service,
      // after the system's prompt, for a user the spooler refuses.
      const platform::AdminResult through = CupsThread::Instance().Run([&] {
        if (!platform::PrinterAdminServiceAvailable())
          return platform::AdminResult{false, true, QString()};
        return platform::SetDeviceUriThroughService(q.name, moved);
      });
      if (through.ok)
        continue;
      if (!through.unavailable)
        why += Tr::tr("\nThe system's printer administration service did not "
                      "move it either: %1")
                   .arg(through.error);
    }
    // One line per queue left unmoved, as "name: reason".
    failed << QStringLiteral("%1: %2").arg(q.name, why);
  }
  if (!failed.isEmpty())
    return {false, Tr::tr("Not moved:\n") + failed.join(QLatin1Char('\n'))};
  return {true, {}};
}

// ---- driver catalogue from the spooler ----

QString RawDriverName() { return Tr::tr("Raw queue (no driver)"); }
QString RawDriverCompany() { return Tr::tr("Raw queue"); }

// Lists the spooler's drivers on its thread and returns a CupsCall. When the listing succeeds, a
// raw-queue entry with ppd-name kRawPpdName is added last, so the wizard can offer a queue without
// a driver.
CupsCall<std::pair<std::vector<PrinterModel>, Spooler::Status>>
RequestSystemDrivers() {
  return CupsThread::Instance().Post([] {
    Spooler::Status s;
    std::vector<PrinterModel> drivers = Spooler::GetDrivers(&s);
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

// Blocks until the drivers arrive and appends them to PrinterList() in order; the status is passed
// back for the caller to report.
Spooler::Status LoadSystemDrivers() {
  PrinterListInit();
  auto [drivers, status] = RequestSystemDrivers().Wait();
  for (PrinterModel &m : drivers)
    PrinterList()->Append(std::move(m));
  return status;
}

// ---- after the installation ----

QString SpoolerWebBase() {
  const QString server = QString::fromLocal8Bit(qgetenv("CUPS_SERVER"));
  if (server.isEmpty() || server.startsWith(QLatin1Char('/')))
    return QStringLiteral("http://localhost:631");
  return QStringLiteral("http://") + (server.contains(QLatin1Char(':'))
                                          ? server
                                          : server + QStringLiteral(":631"));
}

namespace {

// The desktop's printer settings tool, searched for on PATH.
const QString kPrinterTool = QStringLiteral("system-config-printer");

// Starts the tool detached with toolArgs. If the tool is missing or does not start, openUrl (when
// given) opens page; when both fail, the result says what to install or open.
ActionResult OpenToolOrPage(const QStringList &toolArgs, const QUrl &page,
                            const UrlOpener &openUrl) {
  const QString tool = QStandardPaths::findExecutable(kPrinterTool);
  if (!tool.isEmpty() && QProcess::startDetached(tool, toolArgs))
    return {true, Tr::tr("Opened %1").arg(kPrinterTool)};
  if (openUrl && openUrl(page))
    return {true, Tr::tr("Opened %1").arg(page.toString())};
  return {false,
          Tr::tr("No printer settings tool (%1) is installed and the web page "
                 "%2 could not be "
                 "opened. Install %1, or open that page in a web browser.")
              .arg(kPrinterTool, page.toString())};
}

} // namespace

// Name may be a queue name or a description. When no queue matches, the name QueueNameFor derives
// is used, without any _2-style suffix AddPrinterQueue may have added.
ActionResult OpenPrinterProperties(const QString &Name,
                                   const UrlOpener &openUrl) {
  QString queue = FindQueueFor(Name);
  if (queue.isEmpty())
    queue = QueueNameFor(Name);
  // The queue name is percent-encoded for the URL path.
  const QUrl page(SpoolerWebBase() + QStringLiteral("/printers/") +
                  QString::fromUtf8(QUrl::toPercentEncoding(queue)));
  return OpenToolOrPage({QStringLiteral("--configure-printer"), queue}, page,
                        openUrl);
}

ActionResult OpenSystemPrinterWindow(const UrlOpener &openUrl) {
  return OpenToolOrPage(
      {}, QUrl(SpoolerWebBase() + QStringLiteral("/printers/")), openUrl);
}

// Sends a test page to the queue named or described by printerName, then follows the job for up to
// waitMs.
ActionResult PrintTestPage(const QString &printerName, int waitMs) {
  Spooler::Status status;
  const std::vector<Spooler::QueueInfo> queues = Queues(&status);
  if (!status.ok)
    return {false, RefusalText(status)};
  const Spooler::QueueInfo *queue = nullptr;
  for (const Spooler::QueueInfo &q : queues)
    if (q.name == printerName || q.info == printerName) {
      queue = &q;
      break;
    }
  if (!queue)
    return {false, Tr::tr("There is no printer named %1").arg(printerName)};

  // A queue with no make and model, or with the spooler's raw label, counts as raw and gets only
  // the text page, sent as raw data.
  const bool raw = queue->makeAndModel.isEmpty() ||
                   queue->makeAndModel == QLatin1String("Local Raw Printer");
  const QString dataDir =
      qEnvironmentVariable("CUPS_DATADIR", QStringLiteral("/usr/share/cups"));
  const QString testprint = dataDir + QStringLiteral("/data/testprint");
  QString path, format;
  // Declared outside the branch so the temporary file lasts until this function returns, through
  // the print call and the follow; QTemporaryFile removes it on destruction.
  QTemporaryFile page(QDir::tempPath() +
                      QStringLiteral("/ruze-testpage-XXXXXX"));
  // The spooler's testprint file is used only with a driver, since a raw queue would pass it to
  // the printer unconverted.
  if (!raw && QFileInfo(testprint).isReadable()) {
    path = testprint;
  } else {
    // Plain text ending in a form feed: PCL and most other printers print
    // it as it is; with a driver the spooler converts it.
    if (!page.open())
      return {false,
              Tr::tr("Cannot write the test page: %1").arg(page.errorString())};
    const QString text =
        QStringLiteral(
            "Test page\r\n\r\nPrinter: %1\r\nQueue: %2\r\nPort: %3\r\n\f")
            .arg(queue->info, queue->name, queue->deviceUri);
    page.write(text.toUtf8());
    page.flush();
    path = page.fileName();
    // The testprint branch leaves format empty.
    format = raw ? QStringLiteral("raw") : QStringLiteral("text/plain");
  }
  const QString name = queue->name;
  const int job = CupsThread::Instance().Run([&] {
    return Spooler::PrintFile(name, path, QStringLiteral("Test page"), format,
                              &status);
  });
  // A job number of zero or less means the spooler took nothing; status then holds the reason.
  if (job <= 0)
    return {false, RefusalText(status)};
  return FollowTestPage(job, name, waitMs);
}

// ok is true only when the job reached state 9, which TestPageOutcomeText reports as printed. Any
// other end, a stop, or a timeout gives false, with a text saying where the page stands.
ActionResult FollowTestPage(int job, const QString &queue, int waitMs) {
  // A job is only printed when the spooler says so: a driver whose filter
  // fails, or a box that does not take the data, ends the job after it was
  // accepted. The page is followed to its end, the window kept alive. A
  // stopped job (a filter failed) is never taken up again by itself: it
  // ends the wait at once.
  constexpr int kStopped = 6;
  QElapsedTimer clock;
  clock.start();
  Spooler::JobInfo info;
  for (;;) {
    Spooler::Status status;
    // Each poll asks the spooler thread afresh, kJobPollMs apart; a failed ask ends the follow
    // with the refusal text.
    info = CupsThread::Instance().Run(
        [&] { return Spooler::GetJob(job, &status); });
    if (!status.ok)
      return {false, RefusalText(status)};
    // Checked after a poll, so even a waitMs of 0 reads the job's state once.
    if (info.Ended() || info.state == kStopped || clock.elapsed() >= waitMs)
      break;
    util::Delay(kJobPollMs);
  }
  return {info.state == 9, TestPageOutcomeText(info, job, queue)};
}

// The reason shown is the job's state message or, when that is empty, its state reasons joined by
// ", ".
QString TestPageOutcomeText(const Spooler::JobInfo &info, int job,
                            const QString &queue) {
  QString why = info.stateMessage.isEmpty()
                    ? info.reasons.join(QStringLiteral(", "))
                    : info.stateMessage;
  // The spooler's messages often end in a full stop; ours follow.
  while (why.endsWith(QLatin1Char('.')))
    why.chop(1);
  // Any state not listed, such as one still current when the follow timed out, gets the
  // not-printed-yet text.
  switch (info.state) {
  case 9:
    return Tr::tr("The test page was printed (job %1 on %2).")
        .arg(job)
        .arg(queue);
  case 7:
    return Tr::tr("The test page (job %1 on %2) was canceled%3.")
        .arg(job)
        .arg(queue, why.isEmpty() ? QString() : Tr::tr(": %1").arg(why));
  case 8:
    return Tr::tr("The test page (job %1 on %2) was not printed: %3. Check "
                  "that the driver suits "
                  "the printer (choose another one in the wizard), and that "
                  "the printer is on "
                  "and connected to the print server.")
        .arg(job)
        .arg(queue, why.isEmpty() ? Tr::tr("the spooler gave up on it") : why);
  case 6:
    return Tr::tr("The test page (job %1 on %2) was not printed: %3. The "
                  "spooler stopped it and does not try "
                  "it again. Usually the driver does not suit this printer or "
                  "its documents: choose another "
                  "driver in the wizard, then cancel the page in the printer "
                  "settings.")
        .arg(job)
        .arg(queue, why.isEmpty() ? Tr::tr("the spooler stopped it") : why);
  case 4:
    return Tr::tr("The test page (job %1 on %2) is held by the spooler%3; it "
                  "prints when it is released in "
                  "the printer settings, or when the spooler tries it again.")
        .arg(job)
        .arg(queue, why.isEmpty() ? QString() : Tr::tr(" (%1)").arg(why));
  default:
    return Tr::tr("The test page (job %1 on %2) is not printed yet%3. The "
                  "printer may be off or "
                  "busy; the spooler keeps trying.")
        .arg(job)
        .arg(queue, why.isEmpty() ? QString() : Tr::tr(" (%1)").arg(why));
  }
}

} // namespace install
