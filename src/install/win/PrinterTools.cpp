/*
 * Opens Windows' own printer dialogs. A queue's properties open through printui run by rundll32,
 * and the printers folder through the caller's URL opener. Each action returns a success flag and
 * a translated message.
 */
#include "install/PrinterTools.h"

#include <windows.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include "install/PrinterSetupTexts.h"

namespace install {

namespace {

// Builds the full path of a program in the system directory. When GetSystemDirectoryW fails (0) or
// needs a larger buffer (its result is MAX_PATH or more), the bare name is returned instead.
QString SystemProgram(const QString& name) {
  wchar_t system[MAX_PATH] = {};
  const UINT n = ::GetSystemDirectoryW(system, MAX_PATH);
  return n > 0 && n < MAX_PATH
             ? QDir::toNativeSeparators(QString::fromWCharArray(system, int(n)) + QLatin1Char('/') + name)
             : name;
}

}  // namespace

// Windows' own printer dialogs are always there.
bool PrinterToolInstalled() { return true; }

// The URL opener is not used here; only the started process counts.
ActionResult OpenPrinterProperties(const QString& queue, const UrlOpener&) {
  // The printer set-up library's entry point, as the printers folder opens
  // a printer's properties.
  const QString rundll = SystemProgram(QStringLiteral("rundll32.exe"));
  // Success means only that rundll32 started, not that the properties dialog appeared.
  if (QProcess::startDetached(
          rundll, {QStringLiteral("printui.dll,PrintUIEntry"), QStringLiteral("/p"), QStringLiteral("/n"), queue}))
    return {true, PrinterSetupTexts::tr("Opened %1").arg(queue)};
  return {false, PrinterSetupTexts::tr("The printer's properties could not be opened: %1 did not start.").arg(rundll)};
}

ActionResult OpenSystemPrinterWindow(const UrlOpener& openUrl) {
  const QUrl folder(QStringLiteral("shell:PrintersFolder"));
  // A missing opener and one that returns false both give the failure message.
  if (openUrl && openUrl(folder)) return {true, PrinterSetupTexts::tr("Opened %1").arg(folder.toString())};
  return {false, PrinterSetupTexts::tr("The printers folder could not be opened.")};
}

}  // namespace install
