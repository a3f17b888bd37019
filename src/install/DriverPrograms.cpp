/*
 * Reads the filter and renderer programs a driver's PPD text names and checks which of them this
 * computer lacks. ProgramsOfPpd scans the PPD line by line, and MissingPrograms then looks for
 * each filter in the spooler's filter folder and each renderer on the PATH. MissingDriverPrograms
 * and RequestMissingDriverPrograms fetch the PPD on the spooler's thread, one waiting and one not,
 * and chain the two steps. DriverNeedsText turns the result into the mark the driver list shows.
 */
#include "DriverPrograms.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "install/PrinterSetupTexts.h"
#include "install/Spooler.h"

namespace install {

DriverPrograms ProgramsOfPpd(const QByteArray& ppdText) {
  DriverPrograms out;
  // A value in quotes may run over several lines (Foomatic's command line does).
  auto quoted = [&](qsizetype from) -> QByteArray {
    const qsizetype open = ppdText.indexOf('"', from);
    const qsizetype eol = ppdText.indexOf('\n', from);
    if (open < 0 || (eol >= 0 && open > eol)) return {};
    const qsizetype close = ppdText.indexOf('"', open + 1);
    return close < 0 ? QByteArray() : ppdText.mid(open + 1, close - open - 1);
  };
  for (qsizetype at = 0; at < ppdText.size();) {
    qsizetype eol = ppdText.indexOf('\n', at);
    if (eol < 0) eol = ppdText.size();
    const QByteArray line = ppdText.mid(at, eol - at);
    // The last word of a filter line is the program, and "-" stands for no program, so it is
    // skipped. For "application/vnd.cups-raster 0 rastertofoo" the filter is "rastertofoo".
    if (line.startsWith("*cupsFilter:") || line.startsWith("*cupsFilter2:")) {
      const QList<QByteArray> words = quoted(at).simplified().split(' ');
      if (!words.isEmpty() && words.last() != "-" && !words.last().isEmpty())
        out.filters << QString::fromUtf8(words.last());
    } else if (line.startsWith("*FoomaticRIPCommandLine:")) {
      // A "&&" at the end of a line joins it to the next, even within a word.
      const QByteArray command = quoted(at).replace("&&\r\n", "").replace("&&\n", "").replace("&&", " ");
      for (const QByteArray& step : command.split('|')) {
        const QList<QByteArray> words = step.simplified().split(' ');
        // Takes the first word of each pipeline step that is neither an option nor an assignment,
        // then stops. For "gs -q -sDEVICE=ijs -sIjsServer=hpijs%A%B" that word is "gs", and the
        // loop below adds "hpijs". A leading "(" of a subshell is stripped first.
        for (QByteArray word : words) {
          while (word.startsWith('(')) word.remove(0, 1);
          if (word.startsWith('-') || word.contains('=')) continue;
          // Foomatic's placeholders stick to the word they follow
          // ("cat%A%B%Z"): the program's name ends at the first '%'.
          word.truncate(word.indexOf('%') < 0 ? word.size() : word.indexOf('%'));
          if (word.isEmpty()) continue;
          const QString program = QString::fromUtf8(word);
          if (!out.renderers.contains(program)) out.renderers << program;
          break;
        }
        // Ghostscript's IJS device starts the named server, a program of its
        // own ("-sIjsServer=hpijs%A%B": Foomatic's options follow the %).
        constexpr qsizetype kIjs = sizeof("-sIjsServer=") - 1;
        for (const QByteArray& word : words) {
          if (!word.startsWith("-sIjsServer=")) continue;
          const QByteArray server = word.mid(kIjs).split('%').first();
          if (!server.isEmpty() && !out.renderers.contains(QString::fromUtf8(server)))
            out.renderers << QString::fromUtf8(server);
        }
      }
    }
    // Past the last line, eol equals the size, so this ends the loop.
    at = eol + 1;
  }
  return out;
}

QStringList MissingPrograms(const DriverPrograms& programs) {
  QStringList missing;
  const QString serverBin = qEnvironmentVariable("CUPS_SERVERBIN", QStringLiteral("/usr/lib/cups"));
  for (const QString& f : programs.filters) {
    // An absolute filter name is checked as written; any other is looked for under the filter
    // folder, e.g. "/usr/lib/cups/filter/rastertofoo" when CUPS_SERVERBIN is unset.
    const QString path = f.startsWith(QLatin1Char('/')) ? f : serverBin + QStringLiteral("/filter/") + f;
    if (!QFileInfo(path).isExecutable() && !missing.contains(f)) missing << f;
  }
  for (const QString& r : programs.renderers) {
    const bool found =
        r.startsWith(QLatin1Char('/')) ? QFileInfo(r).isExecutable() : !QStandardPaths::findExecutable(r).isEmpty();
    if (!found && !missing.contains(r)) missing << r;
  }
  return missing;
}

namespace {

// On the spooler's thread: the PPD comes from the spooler.
QStringList MissingDriverProgramsHere(const PrinterModel& driver) {
  QByteArray text;
  if (driver.source == DriverSource::Spooler) {
    // The raw queue needs no programs.
    if (driver.driverRef == kRawPpdName) return {};
    install::spooler::Status status;
    text = install::spooler::GetPpdText(driver.driverRef, &status);
    // When the spooler won't give the PPD, nothing is reported missing, and the failure is left
    // for the spooler to report.
    if (!status.ok) return {};
  } else if (driver.source == DriverSource::PpdFile) {
    QFile file;
    if (!InfFile::OpenRegular(driver.driverRef, file, nullptr)) return {};
    // At most 8 MiB is read, so programs named past that point are not seen.
    text = file.read(8 * 1024 * 1024);
  } else {
    return {};
  }
  return MissingPrograms(ProgramsOfPpd(text));
}

}  // namespace

QStringList MissingDriverPrograms(const PrinterModel& driver) {
  // The driver is captured by value because the lambda runs on the CUPS thread. Run waits for its
  // answer, while Post returns at once.
  return CupsThread::Instance().Run([driver] { return MissingDriverProgramsHere(driver); });
}

CupsCall<QStringList> RequestMissingDriverPrograms(const PrinterModel& driver) {
  return CupsThread::Instance().Post([driver] { return MissingDriverProgramsHere(driver); });
}

QString DriverNeedsText(const QStringList& missing) {
  return missing.isEmpty() ? QString() : PrinterSetupTexts::tr("needs %1").arg(missing.join(QStringLiteral(", ")));
}

}  // namespace install
