#pragma once
// The desktop's printer tool (system-config-printer), or the spooler's web
// pages where it is missing: where the user goes on after an installation.
#include <QString>
#include <QUrl>
#include <functional>

#include "install/ActionResult.h"

namespace install {

// Opens a URL in the desktop's browser; the widget layer passes
// QDesktopServices::openUrl, so this library needs no widgets.
using UrlOpener = std::function<bool(const QUrl&)>;

// Whether the desktop's printer tool is installed (on the PATH).
bool PrinterToolInstalled();
// The queue's settings: the desktop's printer tool when one is installed
// (system-config-printer --configure-printer QUEUE), else the spooler's web
// page http://SERVER/printers/QUEUE, else a message saying so.
ActionResult OpenPrinterProperties(const QString& queue, const UrlOpener& openUrl);
// The list of printers: the desktop's printer tool, else the spooler's page.
ActionResult OpenSystemPrinterWindow(const UrlOpener& openUrl);
// The spooler's web address (http://HOST:PORT), localhost:631 when the
// spooler is reached through a local socket.
QString SpoolerWebBase();

}  // namespace install
