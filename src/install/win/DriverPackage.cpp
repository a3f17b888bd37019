#include "install/win/DriverPackage.h"

#include <windows.h>
// winspool.h needs windows.h first.
#include <winspool.h>

#include <QDir>
#include <vector>

#include "install/win/SystemError.h"

namespace install::win {

namespace {

// Documented for Windows Vista and later, but neither declared by mingw-w64
// nor exported by every winspool (Wine's lacks it): looked up when needed,
// so the program still starts where it is missing.
using InstallFromPackage = HRESULT(WINAPI*)(LPCWSTR server, LPCWSTR infPath, LPCWSTR driverName, LPCWSTR environment,
                                            DWORD flags);

// An HRESULT's Win32 error where it carries one, else the HRESULT itself
// (FormatMessage knows the common ones).
unsigned long ErrorOf(HRESULT hr) {
  return HRESULT_FACILITY(hr) == FACILITY_WIN32 ? static_cast<unsigned long>(HRESULT_CODE(hr))
                                                : static_cast<unsigned long>(hr);
}

}  // namespace

install::spooler::Status InstallDriverFromPackage(const QString& infFile, const QString& model) {
  std::wstring staged;
  if (!infFile.isEmpty()) {
    const std::wstring inf = QDir::toNativeSeparators(infFile).toStdWString();
    std::vector<wchar_t> path(MAX_PATH);
    ULONG size = ULONG(path.size());
    const HRESULT up = ::UploadPrinterDriverPackageW(nullptr, inf.c_str(), nullptr, 0, nullptr, path.data(), &size);
    if (FAILED(up)) return FailedStatus(ErrorOf(up));
    staged = path.data();
  }
  const auto install = reinterpret_cast<InstallFromPackage>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"winspool.drv"), "InstallPrinterDriverFromPackageW")));
  if (!install) return FailedStatus(ERROR_CALL_NOT_IMPLEMENTED);
  const std::wstring name = model.toStdWString();
  const HRESULT hr = install(nullptr, staged.empty() ? nullptr : staged.c_str(), name.c_str(), nullptr, 0);
  if (FAILED(hr)) return FailedStatus(ErrorOf(hr));
  return {};
}

bool DriverInstalled(const QString& name) {
  DWORD needed = 0, count = 0;
  ::EnumPrinterDriversW(nullptr, nullptr, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  if (needed == 0 || !::EnumPrinterDriversW(nullptr, nullptr, 1, buffer.data(), needed, &needed, &count)) return false;
  const auto* drivers = reinterpret_cast<const DRIVER_INFO_1W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i)
    if (QString::fromWCharArray(drivers[i].pName).compare(name, Qt::CaseInsensitive) == 0) return true;
  return false;
}

}  // namespace install::win
