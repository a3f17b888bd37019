#include "install/win/SystemError.h"

#include <windows.h>

namespace install::win {

QString SystemErrorText(unsigned long code) {
  wchar_t* text = nullptr;
  const DWORD n =
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  QString out = n && text ? QString::fromWCharArray(text, int(n)).trimmed() : QString();
  if (text) ::LocalFree(text);
  // The system's sentences end in a full stop; ours follow them.
  while (out.endsWith(QLatin1Char('.'))) out.chop(1);
  return out.isEmpty() ? QStringLiteral("error %1").arg(code) : out;
}

install::spooler::Status FailedStatus(unsigned long code) {
  install::spooler::Status s;
  s.ok = false;
  s.ipp = int(code);
  s.reason = SystemErrorText(code);
  s.denied = code == ERROR_ACCESS_DENIED;
  // The spooler service stopped, or not there at all.
  s.unreachable = code == RPC_S_SERVER_UNAVAILABLE || code == RPC_S_CALL_FAILED || code == ERROR_SERVICE_NOT_ACTIVE;
  return s;
}

install::spooler::Status LastErrorStatus() { return FailedStatus(::GetLastError()); }

}  // namespace install::win
