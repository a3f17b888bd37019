// The Windows spooler's printers as the install layer's queues: listed,
// added on a standard TCP/IP port with their driver, and pointed elsewhere.
#include <windows.h>
// winspool.h needs windows.h first.
#include <winspool.h>

#include <vector>

#include "install/Spooler.h"
#include "install/win/DriverPackage.h"
#include "install/win/PrinterHandle.h"
#include "install/win/SystemError.h"
#include "install/win/TcpPorts.h"

namespace install::spooler {

namespace {

// The queue a raw queue is made with: the system's driver that passes
// jobs through as they come.
const QString kRawDriver = QStringLiteral("Generic / Text Only");

QString Text(const wchar_t* s) { return s ? QString::fromWCharArray(s) : QString(); }

// The printer's PRINTER_INFO_2 in buf, or nullptr with status filled.
const PRINTER_INFO_2W* PrinterInfo(HANDLE printer, std::vector<BYTE>& buf, Status* status) {
  DWORD needed = 0;
  ::GetPrinterW(printer, 2, nullptr, 0, &needed);
  buf.assign(needed ? needed : 1, 0);
  if (!needed || !::GetPrinterW(printer, 2, buf.data(), needed, &needed)) {
    if (status) *status = win::LastErrorStatus();
    return nullptr;
  }
  return reinterpret_cast<const PRINTER_INFO_2W*>(buf.data());
}

// The driver the queue prints with, installed first when it comes from an
// INF file or is the raw queue's.
Status DriverFor(const QueueRequest& request, QString* driver) {
  if (!request.ppdFile.isEmpty()) return win::FailedStatus(ERROR_NOT_SUPPORTED);
  if (!request.infFile.isEmpty()) {
    *driver = request.ppdName;
    return win::InstallDriverFromPackage(request.infFile, request.ppdName);
  }
  if (request.ppdName == kRawPpdName) {
    *driver = kRawDriver;
    return win::DriverInstalled(kRawDriver) ? Status{} : win::InstallDriverFromPackage({}, kRawDriver);
  }
  *driver = request.ppdName;
  // Asked before the port is made: an unknown driver leaves nothing behind.
  return win::DriverInstalled(*driver) ? Status{} : win::FailedStatus(ERROR_UNKNOWN_PRINTER_DRIVER);
}

// The port a device URI names: a standard TCP/IP port for socket://, the
// name itself for a port the spooler has already (LPT1:, FILE:).
QString PortFor(const QString& deviceUri, Status* status) {
  if (const std::optional<win::SocketTarget> target = win::SocketTargetOf(deviceUri))
    return win::PortPrintingTo(*target, status);
  if (deviceUri.contains(QLatin1String("://"))) {
    // ruze3:// queues follow their box through the CUPS backend: Linux only.
    if (status) *status = win::FailedStatus(ERROR_NOT_SUPPORTED);
    return {};
  }
  return deviceUri;
}

}  // namespace

// winspool keeps no state per thread.
void ThreadStarts() {}
void BeforeEachCall() {}

// The computer's own spooler: the only one these calls reach.
QString ServerAddress() { return QStringLiteral("localhost"); }

std::vector<QueueInfo> GetQueues(Status* status) {
  std::vector<QueueInfo> out;
  DWORD needed = 0, count = 0;
  const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
  ::EnumPrintersW(flags, nullptr, 2, nullptr, 0, &needed, &count);
  std::vector<BYTE> buf(needed ? needed : 1);
  if (needed && !::EnumPrintersW(flags, nullptr, 2, buf.data(), needed, &needed, &count)) {
    if (status) *status = win::LastErrorStatus();
    return out;
  }
  if (status) *status = {};
  const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(buf.data());
  for (DWORD i = 0; needed && i < count; ++i) {
    const PRINTER_INFO_2W& p = printers[i];
    QueueInfo q;
    q.name = Text(p.pPrinterName);
    q.info = Text(p.pComment);
    q.deviceUri = win::DeviceUriOfPort(Text(p.pPortName));
    q.makeAndModel = Text(p.pDriverName);
    q.accepting = true;
    q.state = (p.Status & PRINTER_STATUS_PAUSED) ? 5 : 3;
    q.location = Text(p.pLocation);
    q.shared = (p.Attributes & PRINTER_ATTRIBUTE_SHARED) != 0;
    q.raw = q.makeAndModel == kRawDriver;
    out.push_back(std::move(q));
  }
  return out;
}

Status AddQueue(const QueueRequest& request) {
  Status status;
  QString driver;
  status = DriverFor(request, &driver);
  if (!status.ok) return status;
  const QString port = PortFor(request.deviceUri, &status);
  if (!status.ok) return status;
  std::wstring name = request.name.toStdWString(), portName = port.toStdWString(), driverName = driver.toStdWString(),
               comment = request.info.toStdWString(), location = request.location.toStdWString();
  std::wstring processor = L"winprint", datatype = L"RAW";
  PRINTER_INFO_2W info{};
  info.pPrinterName = name.data();
  info.pPortName = portName.data();
  info.pDriverName = driverName.data();
  info.pComment = comment.data();
  info.pLocation = location.data();
  info.pPrintProcessor = processor.data();
  info.pDatatype = datatype.data();
  info.Attributes = PRINTER_ATTRIBUTE_QUEUED;
  // The spooler's answer is the outcome: the printer is there when it gives
  // a handle.
  const HANDLE made = ::AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  if (!made) return win::LastErrorStatus();
  ::ClosePrinter(made);
  return {};
}

Status SetDeviceUri(const QString& queue, const QString& deviceUri) {
  win::PrinterHandle printer(queue, PRINTER_ALL_ACCESS);
  if (!printer.handle()) return win::FailedStatus(printer.error());
  Status status;
  std::vector<BYTE> buf;
  const PRINTER_INFO_2W* info = PrinterInfo(printer.handle(), buf, &status);
  if (!info) return status;
  const QString port = Text(info->pPortName);
  const std::optional<win::SocketTarget> target = win::SocketTargetOf(deviceUri);
  // A standard TCP/IP port is moved itself, as the port's own dialog would.
  if (target && win::SocketTargetOf(win::DeviceUriOfPort(port))) return win::MovePort(port, *target);
  const QString other = PortFor(deviceUri, &status);
  if (!status.ok) return status;
  PRINTER_INFO_2W changed = *info;
  std::wstring otherName = other.toStdWString();
  changed.pPortName = otherName.data();
  changed.pSecurityDescriptor = nullptr;
  if (!::SetPrinterW(printer.handle(), 2, reinterpret_cast<LPBYTE>(&changed), 0)) return win::LastErrorStatus();
  return {};
}

}  // namespace install::spooler
