#pragma once
// The print spooler requests the installation needs: CUPS (linux/) on
// Linux, the Windows spooler (win/) on Windows. Every function here must
// run on the spooler thread (CupsThread); the functions of install/ take
// them there.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

#include "install/PrinterCatalogue.h"

namespace install::spooler {

struct Status {
  bool ok = true;
  int ipp = 0;               // the IPP status code of the failed request; Windows: the system's error code
  QString reason;            // the spooler's own words when it refused
  bool denied = false;       // refused for want of rights
  bool unreachable = false;  // no spooler answered at all: not running, or elsewhere
};

struct QueueInfo {
  QString name;          // printer-name
  QString info;          // printer-info, the description
  QString deviceUri;     // device-uri; Windows: socket://IP:PORT for a standard TCP/IP port, else the port's name
  QString makeAndModel;  // printer-make-and-model
  bool accepting = false;
  int state = 0;        // printer-state: 3 idle, 4 processing, 5 stopped
  QString location;     // printer-location
  bool shared = false;  // printer-is-shared
  QString errorPolicy;  // printer-error-policy
  bool raw = false;     // no driver: jobs reach the printer as they are
};

struct QueueRequest {
  QString name;  // a valid queue name
  QString info;  // the name the user gave
  QString deviceUri;
  QString ppdName;   // a driver of the spooler's list, or "raw"
  QString ppdFile;   // a PPD file to upload instead of ppdName
  QString infFile;   // Windows: the INF file the driver ppdName is installed from first
  QString location;  // where the printer is: the box's name and address
};

// The spooler thread's own set-up: once when it starts, and before each
// call it runs.
void ThreadStarts();
void BeforeEachCall();

// The spooler the calls go to, as "server:port" (the server may be a
// socket's path).
QString ServerAddress();

// CUPS-Get-PPDs: one entry per driver (company = ppd-make, name and
// displayName = ppd-make-and-model, driverRef = ppd-name, deviceId =
// ppd-device-id). Drivers that only serve IPP printers are left out.
std::vector<PrinterModel> GetDrivers(Status *status);

// CUPS-Get-PPDs with ppd-device-id, as `lpinfo --device-id` asks: the
// ppd-names of the drivers the spooler itself finds for that device id,
// best first. Empty when none does.
QStringList DriversForDevice(const QString &ieee1284, Status *status);

// CUPS-Get-Printers.
std::vector<QueueInfo> GetQueues(Status *status);

// CUPS-Add-Modify-Printer, as lpadmin -E makes a queue: accepting and idle
// in the creating request itself (no stopped queue is left behind), not
// shared, and retrying a job when the box does not answer for a while (a
// box that reboots must not stop the queue).
Status AddQueue(const QueueRequest &request);

// CUPS-Add-Modify-Printer with the device URI alone: the queue prints
// somewhere else, everything else stays.
Status SetDeviceUri(const QString &queue, const QString &deviceUri);

// Sends a file to a queue; returns the job id (0 with status filled on
// failure). format empty lets the spooler find the type; "raw" passes the
// bytes to the printer unchanged.
int PrintFile(const QString &queue, const QString &path, const QString &title, const QString &format, Status *status);

// The spooler's own test page (CUPS: its testprint file), empty when it has
// none readable: a text page goes instead.
QString OwnTestPage();

// The PPD text of one of the spooler's drivers (CUPS-Get-PPD by ppd-name).
QByteArray GetPpdText(const QString &ppdName, Status *status);

// Where a job stands (Get-Job-Attributes).
struct JobInfo {
  int state = 0;         // job-state: 3 pending ... 7 canceled, 8 aborted, 9 completed
  QString stateMessage;  // job-printer-state-message: a filter's or backend's
                         // last words
  QStringList reasons;   // job-state-reasons
  bool Ended() const { return state >= 7; }
};
// Windows numbers jobs per queue: queue names the one the job was sent to.
JobInfo GetJob(const QString &queue, int jobId, Status *status);

}  // namespace install::spooler
