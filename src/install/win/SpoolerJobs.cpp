// Jobs on the Windows spooler: a file sent to a printer, and where a job
// stands.
#include <windows.h>
// winspool.h needs windows.h first.
#include <winspool.h>
// winspool.h's name for GetJobW would rename ours.
#undef GetJob

#include <QFile>
#include <vector>

#include "install/Spooler.h"
#include "install/win/PrinterHandle.h"
#include "install/win/SystemError.h"

namespace install::spooler {

namespace {

// The job states as the install layer reads them (job-state of IPP).
constexpr int kPending = 3, kHeld = 4, kProcessing = 5, kCanceled = 7, kCompleted = 9;

}  // namespace

// Windows prints its own test page through the printer's properties; the
// install layer sends a text page of its own, which it can follow.
QString OwnTestPage() { return {}; }

int PrintFile(const QString& queue, const QString& path, const QString& title, const QString& format, Status* status) {
  if (status) *status = {};
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (status) *status = win::FailedStatus(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  win::PrinterHandle printer(queue, PRINTER_ACCESS_USE);
  if (!printer.handle()) {
    if (status) *status = win::FailedStatus(printer.error());
    return 0;
  }
  // RAW passes the bytes to the port unchanged; TEXT has the print
  // processor lay out plain text through the printer's driver.
  std::wstring docName = title.toStdWString();
  std::wstring datatype = format.isEmpty() || format == QLatin1String("raw") ? L"RAW" : L"TEXT";
  DOC_INFO_1W doc{docName.data(), nullptr, datatype.data()};
  const DWORD job = ::StartDocPrinterW(printer.handle(), 1, reinterpret_cast<LPBYTE>(&doc));
  if (!job) {
    if (status) *status = win::LastErrorStatus();
    return 0;
  }
  bool written = true;
  while (written && !file.atEnd()) {
    const QByteArray chunk = file.read(64 * 1024);
    DWORD done = 0;
    written = ::WritePrinter(printer.handle(), const_cast<char*>(chunk.constData()), DWORD(chunk.size()), &done) &&
              done == DWORD(chunk.size());
  }
  const DWORD writeError = written ? ERROR_SUCCESS : ::GetLastError();
  // Ending the document hands the job to the spooler, which sends it on.
  if (!::EndDocPrinter(printer.handle()) || !written) {
    if (status) *status = win::FailedStatus(written ? ::GetLastError() : writeError);
    return 0;
  }
  return int(job);
}

JobInfo GetJob(const QString& queue, int jobId, Status* status) {
  if (status) *status = {};
  JobInfo info;
  win::PrinterHandle printer(queue, PRINTER_ACCESS_USE);
  if (!printer.handle()) {
    if (status) *status = win::FailedStatus(printer.error());
    return info;
  }
  DWORD needed = 0;
  ::GetJobW(printer.handle(), DWORD(jobId), 1, nullptr, 0, &needed);
  std::vector<BYTE> buf(needed ? needed : 1);
  if (!needed || !::GetJobW(printer.handle(), DWORD(jobId), 1, buf.data(), needed, &needed)) {
    // The spooler drops a job once its port has taken it all (unless the
    // printer keeps printed jobs): gone from the queue is printed.
    info.state = kCompleted;
    return info;
  }
  const JOB_INFO_1W& job = *reinterpret_cast<const JOB_INFO_1W*>(buf.data());
  if (job.pStatus) info.stateMessage = QString::fromWCharArray(job.pStatus);
  const DWORD s = job.Status;
  if (s & (JOB_STATUS_PRINTED | JOB_STATUS_COMPLETE))
    info.state = kCompleted;
  else if (s & (JOB_STATUS_DELETED | JOB_STATUS_DELETING))
    info.state = kCanceled;
  else if (s & JOB_STATUS_PAUSED)
    info.state = kHeld;
  else if (s & (JOB_STATUS_ERROR | JOB_STATUS_OFFLINE | JOB_STATUS_PAPEROUT | JOB_STATUS_USER_INTERVENTION |
                JOB_STATUS_BLOCKED_DEVQ))
    // The spooler keeps trying such a job: not printed yet.
    info.state = kPending;
  else if (s & (JOB_STATUS_PRINTING | JOB_STATUS_SPOOLING))
    info.state = kProcessing;
  else
    info.state = kPending;
  if (s & JOB_STATUS_ERROR) info.reasons << QStringLiteral("error");
  if (s & JOB_STATUS_OFFLINE) info.reasons << QStringLiteral("offline");
  if (s & JOB_STATUS_PAPEROUT) info.reasons << QStringLiteral("paper out");
  return info;
}

}  // namespace install::spooler
