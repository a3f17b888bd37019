#pragma once
// The printer-installation subcommands of the command-line companion.
#include <QStringList>
#include <QTextStream>

namespace cli {

// drivers [--inf PATH]...
// Prints the driver catalogue, one "company<TAB>name<TAB>file" line per
// entry in catalogue order: the spooler's drivers, or with --inf the INF and
// PPD files of PATH's folder (PATH itself when it is a folder) and all its
// subfolders. Returns 0, 1 when the spooler cannot be asked, 2 on bad use.
int RunDriversCommand(const QStringList& args, QTextStream& out, QTextStream& err);

// install-printer NAME DRIVER IP PORT [--model MODEL] [--follow] [--test-page]
// The wizard's installation (install::InstallPrinter), its questions
// answered by the flags: a queue the printer already has is named and
// nothing is made; a port that does not answer, and an INF model without a
// driver of the spooler, are refused. DRIVER: a driver of the spooler's list
// by ppd-name or by name, or a .ppd or .inf file; of an .inf file the model
// named by --model, which may be left out when the file has one. With
// --follow the queue's device URI is ruze3://SERIAL/PORT?host=IP, the serial
// asked from the box. With --test-page a test page follows, reported as the
// wizard reports it.
// Returns 0 when installed (and the test page printed), 1 when refused or
// the test page not printed, 2 on bad use.
int RunInstallPrinterCommand(const QStringList& args, QTextStream& out, QTextStream& err);

// recommend IEEE1284 [--model NAME]
// The driver the wizard would preselect for a printer with that device id,
// from the spooler's drivers whose programs are installed, as one line
// "MAKE-AND-MODEL<TAB>PPD-NAME<TAB>FIT". Returns 0, 1 when nothing fits or
// the spooler cannot be asked (nothing on standard output), 2 on bad use.
int RunRecommendCommand(const QStringList& args, QTextStream& out, QTextStream& err);

}  // namespace cli
