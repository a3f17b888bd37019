#include "install/Spooler.h"

#include <cups/cups.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

namespace install::spooler {

namespace {

// The context this file's texts are translated in.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(Spooler)
};

constexpr int kConnectMs = 10000;
constexpr double kReplySeconds = 30.0;

int GiveUp(http_t *, void *) { return 0; }  // a stalled spooler ends the request

struct HttpClose {
  void operator()(http_t *h) const { httpClose(h); }
};
using Http = std::unique_ptr<http_t, HttpClose>;

struct IppDelete {
  void operator()(ipp_t *p) const { ippDelete(p); }
};
using Ipp = std::unique_ptr<ipp_t, IppDelete>;

Status LastStatus() {
  Status s;
  s.ipp = int(cupsLastError());
  s.ok = s.ipp < IPP_STATUS_ERROR_BAD_REQUEST;
  s.reason = QString::fromUtf8(cupsLastErrorString());
  if (s.reason.isEmpty()) s.reason = QString::fromUtf8(ippErrorString(ipp_status_t(s.ipp)));
  // We never give a password (see CupsThread), so a request that needs one
  // ends as "authentication canceled".
  s.denied = s.ipp == IPP_STATUS_ERROR_FORBIDDEN || s.ipp == IPP_STATUS_ERROR_NOT_AUTHENTICATED ||
             s.ipp == IPP_STATUS_ERROR_NOT_AUTHORIZED || s.ipp == IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED;
  return s;
}

// What a request came to: the spooler's response, or null when it failed,
// with status set either way. With notFoundIsEmpty, "not found" is an
// answer with nothing in it: null, and status says all went well.
Ipp Answered(ipp_t *received, Status *status, bool notFoundIsEmpty = false) {
  Ipp response(received);
  if (status) *status = LastStatus();
  if (notFoundIsEmpty && cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) {
    if (status) *status = Status{};
    return nullptr;
  }
  if (!response || cupsLastError() >= IPP_STATUS_ERROR_BAD_REQUEST) {
    if (status) status->ok = false;
    return nullptr;
  }
  return response;
}

// Set by ThreadStarts: libcups keeps its server and last error per thread,
// so every call must come from the one thread that was set up.
thread_local bool tSpoolerThread = false;

// A connection of our own for each request: bounded connect and reply waits.
Http Connect(Status *status) {
  assert(tSpoolerThread);
  http_t *http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectMs, nullptr);
  if (!http) {
    const int err = errno;
    Status s;
    s.ok = false;
    s.unreachable = true;
    s.ipp = IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
    s.reason = Tr::tr("Cannot reach the print spooler at %1:%2 (%3)")
                   .arg(QString::fromUtf8(cupsServer()))
                   .arg(ippPort())
                   .arg(QString::fromLocal8Bit(std::strerror(err)));
    if (status) *status = s;
    return nullptr;
  }
  httpSetTimeout(http, kReplySeconds, GiveUp, nullptr);
  return Http(http);
}

QString Text(ipp_attribute_t *attr) {
  const char *v = attr ? ippGetString(attr, 0, nullptr) : nullptr;
  return v ? QString::fromUtf8(v) : QString();
}

QByteArray PrinterUri(const QString &name) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                   name.toUtf8().constData());
  return QByteArray(uri);
}

// Never ask anyone for a password: an operation that needs one fails with
// the spooler's reason instead of waiting for a terminal that is not there.
const char *NoPassword(const char *, http_t *, const char *, const char *, void *) { return nullptr; }

}  // namespace

void ThreadStarts() {
  tSpoolerThread = true;
  cupsSetPasswordCB2(NoPassword, nullptr);
}

void BeforeEachCall() {
  // The spooler is the one CUPS_SERVER names when the call runs.
  static std::string server;  // what CUPS_SERVER said when we last told libcups
  static bool serverSet = false;
  const char *env = std::getenv("CUPS_SERVER");
  const std::string now = env ? env : "";
  if (!serverSet || now != server) {
    cupsSetServer(now.empty() ? nullptr : now.c_str());
    server = now;
    serverSet = true;
  }
}

QString OwnTestPage() {
  const QString dataDir = qEnvironmentVariable("CUPS_DATADIR", QStringLiteral("/usr/share/cups"));
  const QString testprint = dataDir + QStringLiteral("/data/testprint");
  return QFileInfo(testprint).isReadable() ? testprint : QString();
}

QString ServerAddress() {
  assert(tSpoolerThread);
  return QStringLiteral("%1:%2").arg(QString::fromUtf8(cupsServer())).arg(ippPort());
}

std::vector<PrinterModel> GetDrivers(Status *status) {
  std::vector<PrinterModel> out;
  Http http = Connect(status);
  if (!http) return out;
  ipp_t *request = ippNewRequest(IPP_OP_CUPS_GET_PPDS);
  static const char *const kWanted[] = {"ppd-name", "ppd-make", "ppd-make-and-model", "ppd-device-id"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 4, nullptr, kWanted);
  const Ipp response = Answered(cupsDoRequest(http.get(), request, "/"), status);
  if (!response) return out;
  PrinterModel entry;
  bool have = false;
  auto flush = [&] {
    // "everywhere" and the driverless drivers talk IPP to the printer; a
    // raw TCP port on the box cannot use them.
    if (have && entry.driverRef != QLatin1String("everywhere") &&
        !entry.driverRef.startsWith(QLatin1String("driverless")))  // "driverless:" and "driverless-fax:"
      out.push_back(entry);
    entry = PrinterModel();
    entry.source = DriverSource::Spooler;
    have = false;
  };
  flush();
  for (ipp_attribute_t *a = ippFirstAttribute(response.get()); a; a = ippNextAttribute(response.get())) {
    const char *name = ippGetName(a);
    if (!name) {  // a group separator: one driver ends
      flush();
      continue;
    }
    const QString value = Text(a);
    if (!std::strcmp(name, "ppd-name")) {
      entry.driverRef = value;
      have = true;
    } else if (!std::strcmp(name, "ppd-make")) {
      entry.company = value.left(install::kModelTextMax);
    } else if (!std::strcmp(name, "ppd-make-and-model")) {
      entry.name = entry.displayName = value.left(install::kModelTextMax);
    } else if (!std::strcmp(name, "ppd-device-id")) {
      entry.deviceId = value;
    }
  }
  flush();
  return out;
}

QStringList DriversForDevice(const QString &ieee1284, Status *status) {
  QStringList out;
  if (ieee1284.trimmed().isEmpty()) return out;
  Http http = Connect(status);
  if (!http) return out;
  ipp_t *request = ippNewRequest(IPP_OP_CUPS_GET_PPDS);
  static const char *const kWanted[] = {"ppd-name"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 1, nullptr, kWanted);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_TEXT, "ppd-device-id", nullptr, ieee1284.toUtf8().constData());
  // The spooler sorts by how well a driver matches; the best few are enough.
  ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "limit", 50);
  // "not found" is an answer: no driver names this printer.
  const Ipp response = Answered(cupsDoRequest(http.get(), request, "/"), status, true);
  if (!response) return out;
  for (ipp_attribute_t *a = ippFindAttribute(response.get(), "ppd-name", IPP_TAG_ZERO); a;
       a = ippFindNextAttribute(response.get(), "ppd-name", IPP_TAG_ZERO))
    out << Text(a);
  return out;
}

std::vector<QueueInfo> GetQueues(Status *status) {
  std::vector<QueueInfo> out;
  Http http = Connect(status);
  if (!http) return out;
  ipp_t *request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
  static const char *const kWanted[] = {
      "printer-name",  "printer-info",     "device-uri",        "printer-make-and-model", "printer-is-accepting-jobs",
      "printer-state", "printer-location", "printer-is-shared", "printer-error-policy"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(std::size(kWanted)), nullptr,
                kWanted);
  // No printers at all is "not found": an empty list, not a failure.
  const Ipp response = Answered(cupsDoRequest(http.get(), request, "/"), status, true);
  if (!response) return out;
  QueueInfo q;
  auto flush = [&] {
    q.raw = q.makeAndModel.isEmpty() || q.makeAndModel == QLatin1String("Local Raw Printer");
    if (!q.name.isEmpty()) out.push_back(q);
    q = QueueInfo();
  };
  for (ipp_attribute_t *a = ippFirstAttribute(response.get()); a; a = ippNextAttribute(response.get())) {
    const char *name = ippGetName(a);
    if (!name) {
      flush();
      continue;
    }
    if (!std::strcmp(name, "printer-name"))
      q.name = Text(a);
    else if (!std::strcmp(name, "printer-info"))
      q.info = Text(a);
    else if (!std::strcmp(name, "device-uri"))
      q.deviceUri = Text(a);
    else if (!std::strcmp(name, "printer-make-and-model"))
      q.makeAndModel = Text(a);
    else if (!std::strcmp(name, "printer-is-accepting-jobs"))
      q.accepting = ippGetBoolean(a, 0);
    else if (!std::strcmp(name, "printer-state"))
      q.state = ippGetInteger(a, 0);
    else if (!std::strcmp(name, "printer-location"))
      q.location = Text(a);
    else if (!std::strcmp(name, "printer-is-shared"))
      q.shared = ippGetBoolean(a, 0);
    else if (!std::strcmp(name, "printer-error-policy"))
      q.errorPolicy = Text(a);
  }
  flush();
  return out;
}

Status AddQueue(const QueueRequest &r) {
  Status status;
  Http http = Connect(&status);
  if (!http) return status;
  const QByteArray uri = PrinterUri(r.name);
  ipp_t *request = ippNewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  // Operation attributes first: the groups must not interleave.
  if (r.ppdFile.isEmpty())
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "ppd-name", nullptr, r.ppdName.toUtf8().constData());
  ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, r.deviceUri.toUtf8().constData());
  ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-info", nullptr, r.info.toUtf8().constData());
  if (!r.location.isEmpty())
    ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-location", nullptr, r.location.toUtf8().constData());
  ippAddBoolean(request, IPP_TAG_PRINTER, "printer-is-shared", 0);
  ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-error-policy", nullptr, "retry-job");
  // A new queue would start stopped and refusing jobs: it is made ready in
  // the same request, so a failure later cannot leave a stopped one.
  ippAddInteger(request, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
  ippAddBoolean(request, IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
  const QByteArray ppdFile = r.ppdFile.toLocal8Bit();
  Ipp response(r.ppdFile.isEmpty() ? cupsDoRequest(http.get(), request, "/admin/")
                                   : cupsDoFileRequest(http.get(), request, "/admin/", ppdFile.constData()));
  return LastStatus();
}

Status SetDeviceUri(const QString &queue, const QString &deviceUri) {
  Status status;
  Http http = Connect(&status);
  if (!http) return status;
  const QByteArray uri = PrinterUri(queue);
  ipp_t *request = ippNewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, deviceUri.toUtf8().constData());
  Ipp response(cupsDoRequest(http.get(), request, "/admin/"));
  return LastStatus();
}

int PrintFile(const QString &queue, const QString &path, const QString &title, const QString &format, Status *status) {
  Http http = Connect(status);
  if (!http) return 0;
  int numOptions = 0;
  cups_option_t *options = nullptr;
  if (format == QLatin1String("raw"))
    numOptions = cupsAddOption("raw", "true", numOptions, &options);
  else if (!format.isEmpty())
    numOptions = cupsAddOption("document-format", format.toUtf8().constData(), numOptions, &options);
  const int job = cupsPrintFile2(http.get(), queue.toUtf8().constData(), path.toLocal8Bit().constData(),
                                 title.toUtf8().constData(), numOptions, options);
  cupsFreeOptions(numOptions, options);
  if (status) {
    *status = LastStatus();
    if (job == 0) status->ok = false;
  }
  return job;
}

QByteArray GetPpdText(const QString &ppdName, Status *status) {
  Http http = Connect(status);
  if (!http) return {};
  QTemporaryFile file(QDir::tempPath() + QStringLiteral("/ruze-ppd-XXXXXX"));
  if (!file.open()) {
    if (status) *status = Status{false, 0, file.errorString()};
    return {};
  }
  // CUPS-Get-PPD: the PPD comes back as the response's document data.
  ipp_t *request = ippNewRequest(IPP_OP_CUPS_GET_PPD);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "ppd-name", nullptr, ppdName.toUtf8().constData());
  if (!Answered(cupsDoIORequest(http.get(), request, "/", -1, file.handle()), status)) return {};
  file.seek(0);
  return file.read(8 * 1024 * 1024);
}

JobInfo GetJob(const QString &, int jobId, Status *status) {
  JobInfo job;
  Http http = Connect(status);
  if (!http) return job;
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/jobs/%d", jobId);
  ipp_t *request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  static const char *const kWanted[] = {"job-state", "job-printer-state-message", "job-state-reasons"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, kWanted);
  const Ipp response = Answered(cupsDoRequest(http.get(), request, "/"), status);
  if (!response) return job;
  if (ipp_attribute_t *a = ippFindAttribute(response.get(), "job-state", IPP_TAG_ENUM)) job.state = ippGetInteger(a, 0);
  job.stateMessage = Text(ippFindAttribute(response.get(), "job-printer-state-message", IPP_TAG_TEXT));
  if (ipp_attribute_t *a = ippFindAttribute(response.get(), "job-state-reasons", IPP_TAG_KEYWORD)) {
    for (int i = 0; i < ippGetCount(a); ++i) job.reasons << QString::fromUtf8(ippGetString(a, i, nullptr));
  }
  return job;
}

}  // namespace install::spooler
