/*
 * Opens printer settings on Linux. If system-config-printer is found on the search path, it is
 * started; otherwise the spooler's web page is opened through the caller's UrlOpener. The result
 * carries a message saying what was opened, or what to install. SpoolerWebBase builds the page
 * address from CUPS_SERVER.
 */
#include "install/PrinterTools.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

#include "install/PrinterSetupTexts.h"

namespace install {

QString SpoolerWebBase() {
  const QString server = QString::fromLocal8Bit(qgetenv("CUPS_SERVER"));
  if (server.isEmpty() || server.startsWith(QLatin1Char('/'))) return QStringLiteral("http://localhost:631");
  return QStringLiteral("http://") + (server.contains(QLatin1Char(':')) ? server : server + QStringLiteral(":631"));
}

namespace {

const QString kPrinterTool = QStringLiteral("system-config-printer");

ActionResult OpenToolOrPage(const QStringList& toolArgs, const QUrl& page, const UrlOpener& openUrl) {
  const QString tool = QStandardPaths::findExecutable(kPrinterTool);
  // If the tool cannot be started, the web page is tried next.
  if (!tool.isEmpty() && QProcess::startDetached(tool, toolArgs))
    return {true, PrinterSetupTexts::tr("Opened %1").arg(kPrinterTool)};
  if (openUrl && openUrl(page)) return {true, PrinterSetupTexts::tr("Opened %1").arg(page.toString())};
  return {false, PrinterSetupTexts::tr("No printer settings tool (%1) is installed and the web page %2 could not be "
                                       "opened. Install %1, or open that page in a web browser.")
                     .arg(kPrinterTool, page.toString())};
}

}  // namespace

bool PrinterToolInstalled() { return !QStandardPaths::findExecutable(kPrinterTool).isEmpty(); }

ActionResult OpenPrinterProperties(const QString& queue, const UrlOpener& openUrl) {
  // The queue name is percent-encoded, so spaces or slashes stay within one path segment.
  const QUrl page(SpoolerWebBase() + QStringLiteral("/printers/") + QString::fromUtf8(QUrl::toPercentEncoding(queue)));
  return OpenToolOrPage({QStringLiteral("--configure-printer"), queue}, page, openUrl);
}

ActionResult OpenSystemPrinterWindow(const UrlOpener& openUrl) {
  return OpenToolOrPage({}, QUrl(SpoolerWebBase() + QStringLiteral("/printers/")), openUrl);
}

}  // namespace install
