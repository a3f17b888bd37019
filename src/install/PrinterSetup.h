#pragma once
// Printer ports and queues on this computer, through the print spooler.
//
// The spooler has no port objects: a queue carries its device URI. A port
// made by AddPrinterPort is a name for the URI socket://IP:PORT/?snmp=false
// that lasts for this run; the device URIs of existing queues count as ports
// too. Queue names cannot hold blanks and some other characters, so a queue
// is named after a cleaned form of the printer name the user typed, and the
// typed name becomes its description.
//
// Every function that asks the spooler runs its libcups calls on the
// spooler thread and waits for them in a nested event loop: windows stay
// alive, and other handlers may run meanwhile.
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "install/CupsThread.h"
#include "install/DriverMatch.h"
#include "install/Spooler.h"

namespace install {

// ---- ports ----

// Records name as the raw TCP port socket://ip:port/?snmp=false and returns
// true when a port of that name exists afterwards. False for an address that
// is not a legal IPv4 address or a port outside 1..65535.
bool AddPrinterPort(const QString &name, const QString &ip, int port);
// The same for a queue that follows its box: recorded as FollowUri, so the
// spooler's ruze3 backend finds the box by serial when its address changes.
bool AddFollowingPort(const QString &name, const QString &serial,
                      const QString &ip, int port);
// ruze3://SERIAL/PORT?host=IP; empty for a serial of other characters than
// letters, digits, "-" and "_" (at most 64) or an illegal address or port.
QString FollowUri(const QString &serial, const QString &ip, int port);
// Whether the spooler here has the ruze3 backend ($CUPS_SERVERBIN/backend,
// /usr/lib/cups/backend): without it the spooler refuses ruze3:// queues.
bool FollowBackendInstalled();
// Some port of that name exists (ASCII letters compared without case): one
// made in this run, or the device URI of an existing queue.
bool IsPortExists(const QString &name);
// The same, counting only ports that reach the box's printer port over TCP
// (socket:// and ruze3://).
bool CheckTcpPortExist(const QString &name);
// The device URI of a port; empty when there is no such port.
QString PortDeviceUri(const QString &name);
// The wizard's port name: model_IP_port.
QString PortNameFor(const QString &model, const QString &ip,
                    const QString &port);
// socket://ip:port/?snmp=false (without snmp=false the spooler waits for an
// SNMP answer the box never gives, about 4 s per job).
QString SocketUri(const QString &ip, int port);

// ---- queues ----

// A valid queue name for a typed printer name: blanks and the characters
// the spooler refuses become "_", at most 127 bytes, never empty.
QString QueueNameFor(const QString &printerName);

struct InstallResult {
  bool ok = false;
  QString queueName; // the queue made (or that would have been made)
  bool rawQueue = false;
  QString note;   // said to the user on success (why the queue is raw, which
                  // driver stood in)
  QString reason; // the spooler's reason on failure, ready to show
  bool denied = false;
  // The spooler refused this user, and the desktop's printer administration
  // service was asked (it made the queue when ok).
  bool throughAdminService = false;
  // Nothing was made: the INF driver has no counterpart in the spooler, and
  // a raw queue needs the user's word first (reason says so, as a question).
  bool needsRawConsent = false;
};

// The spooler's list gets this entry for printers that take their own
// language as it comes (label and receipt printers): a queue without driver.
// Its name and maker are shown, so they are in the user's language.
QString RawDriverName();
QString RawDriverCompany();
inline const QString kRawPpdName = QStringLiteral("raw");

// Creates the queue for DisplayName on the port PortName: CUPS-Add-Modify-
// Printer with the port's device URI and the driver, then enables it and
// lets it accept jobs. The driver is the spooler's ppd-name inffile, a PPD
// file inffile, or, for an INF file (Windows drivers cannot run here), a
// raw queue. Returns at once with the spooler's reason when it refuses.
// An existing queue is never changed: the name gets a "_2", "_3"... suffix.
// location (printer-location) says where the printer is; see BoxLocation.
// An INF driver cannot run here: the spooler's own driver for the same
// model is used instead; without one, a raw queue is made only when
// rawIfNoDriver (otherwise needsRawConsent).
InstallResult AddPrinterQueue(const QString &DisplayName,
                              const QString &ModelName, const QString &PortName,
                              const QString &inffile,
                              const QString &location = {},
                              bool rawIfNoDriver = false);

// The location text of a printer on a box: "NAME (ADDRESS)", or
// "Print server ADDRESS" when the box's name is not known.
QString BoxLocation(const QString &boxName, const QString &address);

// True when a queue is named exactly name or carries it as description,
// asked afresh on every call; false when the spooler cannot be asked.
bool CheckInstalledPrintName(const QString &name);
// The programs a driver's PPD text names: its filters (*cupsFilter,
// *cupsFilter2: the last word of each) and, for a Foomatic driver, the
// programs of its *FoomaticRIPCommandLine (the first word of each step of
// the pipeline, and the server Ghostscript's IJS device starts).
struct DriverPrograms {
  QStringList filters;
  QStringList renderers;
};
DriverPrograms ProgramsOfPpd(const QByteArray &ppdText);
// Of those, the ones this computer lacks: a filter is looked for in the
// spooler's filter folder ($CUPS_SERVERBIN/filter, /usr/lib/cups/filter),
// a renderer on the PATH.
QStringList MissingPrograms(const DriverPrograms &programs);
// The programs a driver needs that this computer lacks; empty when all are
// there, when it names none, or when its PPD cannot be had (then the
// spooler is left to say so).
QStringList MissingDriverPrograms(const PrinterModel &driver);
// The same without waiting: the answer comes through Then().
CupsCall<QStringList> RequestMissingDriverPrograms(const PrinterModel &driver);
// How the driver list marks a driver that lacks programs: "needs hpijs";
// empty when nothing is missing.
QString DriverNeedsText(const QStringList &missing);
// The spooler's own drivers for a device id (Spooler::DriversForDevice on
// the spooler's thread); empty when it finds none or cannot be asked.
QStringList SpoolerDriversForDevice(const QString &ieee1284);
// RecommendDriver over the drivers whose programs are installed: a choice
// that lacks one is passed over for the next best. When the catalogue is
// the spooler's, the spooler's own match for the device id is graded with ours.
DriverRecommendation RecommendInstalledDriver(
    const std::vector<PrinterModel> &catalogue, const QString &printerModel,
    const QString &ieee1284,
    const std::function<QStringList(const PrinterModel &)> &missing =
        MissingDriverPrograms,
    const std::function<QStringList(const QString &)> &spoolerMatches =
        SpoolerDriversForDevice);

// The first queue that already prints to the printer at ip:port (its device
// URI names the same address and port, with or without options), as
// {queue name, description}; nullopt when none does or the spooler cannot
// be asked.
std::optional<std::pair<QString, QString>>
QueueForPrinter(const QString &ip, int port, const QString &serial = {});
// The queue for a printer name (queue name or description); empty if none.
QString FindQueueFor(const QString &name);

// The queues that print to the box at ip over a raw TCP port
// (socket://ip:PORT).
struct QueueAtAddress {
  QString name;
  QString info;
  int port = 0;
};
std::vector<QueueAtAddress> QueuesPrintingTo(const QString &ip);
// Explains a refusal: the spooler's reason, and for a want of rights the
// group that grants them.
QString RefusalText(const Spooler::Status &status);
// The group whose members may administer printers: the first existing group
// of cupsd's SystemGroup line (in serverRoot, /etc/cups or $CUPS_SERVERROOT
// when empty); "lpadmin" when none can be read.
QString SpoolerAdminGroup(const QString &serverRoot = {});

// ---- driver catalogue from the spooler ----

// Appends the spooler's drivers (CUPS-Get-PPDs) to the run-long catalogue.
Spooler::Status LoadSystemDrivers();
// The same request for a window that must not wait: the result arrives later.
CupsCall<std::pair<std::vector<PrinterModel>, Spooler::Status>>
RequestSystemDrivers();

// ---- after the installation ----

struct ActionResult {
  bool ok = false;
  QString message; // what happened, or why nothing could be opened
};

// Points every queue that prints to socket://oldIp:PORT at newIp, the same
// port and options, and gives every queue that follows its box from oldIp
// (ruze3://SERIAL/PORT?host=oldIp) the new address as its hint, serial and
// port kept; for a user the spooler refuses, through the desktop's printer
// administration service. ok when every one was moved (message names those
// that were not, with the reasons).
ActionResult MoveQueues(const QString &oldIp, const QString &newIp);

// Whether the printer's port on the box takes a TCP connection within
// timeoutMs: a queue for a port nobody listens on would hold its jobs. ok,
// or the reason and what the user can check.
constexpr int kPortCheckMs = 3000;
ActionResult CheckPrinterPort(const QString &ip, int port,
                              int timeoutMs = kPortCheckMs);

// Opens a URL in the desktop's browser; the widget layer passes
// QDesktopServices::openUrl, so this library needs no widgets.
using UrlOpener = std::function<bool(const QUrl &)>;

// The printer's settings: the desktop's printer tool when one is installed
// (system-config-printer --configure-printer QUEUE), else the spooler's web
// page http://SERVER/printers/QUEUE, else a message saying so.
ActionResult OpenPrinterProperties(const QString &Name,
                                   const UrlOpener &openUrl);
// The list of printers: the desktop's printer tool, else the spooler's page.
ActionResult OpenSystemPrinterWindow(const UrlOpener &openUrl);
// The spooler's web address (http://HOST:PORT), localhost:631 when the
// spooler is reached through a local socket.
QString SpoolerWebBase();

// Sends a test page through the queue of printerName (the spooler's own
// test page, or for a raw queue a small text page the printer can print as
// it is) and follows it up to waitMs, polling every kJobPollMs with events
// running: ok only when the spooler reports the job completed; otherwise
// the spooler's own reason and what the user can do.
constexpr int kTestPageWaitMs = 60000;
constexpr int kJobPollMs = 250;
ActionResult PrintTestPage(const QString &printerName,
                           int waitMs = kTestPageWaitMs);
// The following alone, for a job already sent. Stopped (a filter failed)
// ends the wait at once: the spooler does not take such a job up again.
ActionResult FollowTestPage(int job, const QString &queue, int waitMs);
// What a test page's state means for the user: printed, canceled, aborted,
// stopped, held, or still on its way, each with the spooler's reason.
QString TestPageOutcomeText(const Spooler::JobInfo &info, int job,
                            const QString &queue);

} // namespace install
