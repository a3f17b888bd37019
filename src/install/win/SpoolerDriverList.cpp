// The Windows spooler's installed drivers as the catalogue's entries.
#include <windows.h>
// winspool.h needs windows.h first.
#include <winspool.h>

#include <vector>

#include "install/Spooler.h"
#include "install/win/SystemError.h"

namespace install::spooler {

std::vector<PrinterModel> GetDrivers(Status* status) {
  if (status) *status = {};
  std::vector<PrinterModel> out;
  DWORD needed = 0, count = 0;
  ::EnumPrinterDriversW(nullptr, nullptr, 2, nullptr, 0, &needed, &count);
  if (!needed) return out;
  std::vector<BYTE> buf(needed);
  if (!::EnumPrinterDriversW(nullptr, nullptr, 2, buf.data(), needed, &needed, &count)) {
    if (status) *status = win::LastErrorStatus();
    return out;
  }
  const auto* drivers = reinterpret_cast<const DRIVER_INFO_2W*>(buf.data());
  for (DWORD i = 0; i < count; ++i) {
    PrinterModel m;
    m.name = m.displayName = m.driverRef = QString::fromWCharArray(drivers[i].pName);
    // Level 2 names no maker: the name's first word is one in practice.
    m.company = m.name.section(QLatin1Char(' '), 0, 0);
    m.source = DriverSource::Spooler;
    m.driverInstalled = true;
    out.push_back(std::move(m));
  }
  return out;
}

// Windows matches drivers to device ids only for plug-and-play printers it
// sees itself; the catalogue's own grading does it here.
QStringList DriversForDevice(const QString&, Status* status) {
  if (status) *status = {};
  return {};
}

// Windows drivers have no PPD text: nothing to read programs from.
QByteArray GetPpdText(const QString&, Status* status) {
  if (status) *status = win::FailedStatus(ERROR_NOT_SUPPORTED);
  return {};
}

}  // namespace install::spooler
