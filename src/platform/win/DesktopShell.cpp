#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>

#include <QCoreApplication>
#include <QDir>
#include <QHostAddress>

#include "platform/DesktopShell.h"

namespace platform {
namespace {

// The context this file's texts are translated in.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(DesktopShell)
};

// Windows hands a program one command line, which cmd.exe reads again after
// /k: an argument is safe there only when it holds nothing cmd.exe gives a
// meaning to. A dotted address never does; anything else is refused.
bool SafeForCommandLine(const QString& address) {
  QHostAddress a;
  return a.setAddress(address) && a.protocol() == QAbstractSocket::IPv4Protocol && a.toString() == address;
}

class WindowsShell final : public DesktopShell {
 public:
  bool StartPingConsole(const QString& address, QString* reason) override {
    if (!SafeForCommandLine(address)) {
      if (reason) *reason = Tr::tr("%1 is not an IP address").arg(address);
      return false;
    }
    const ConsoleCommand c = PingConsoleCommand(address);
    std::wstring line = L"\"" + c.program.toStdWString() + L"\"";
    for (const QString& a : c.arguments) line += L" " + a.toStdWString();
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // A console of its own: the window stays after ping is stopped (/k).
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE,
                          CREATE_NEW_CONSOLE | CREATE_UNICODE_ENVIRONMENT, nullptr, nullptr, &si, &pi)) {
      if (reason) *reason = Tr::tr("Could not start %1").arg(c.program);
      return false;
    }
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return true;
  }
  bool OpenUrl(const QUrl& url) override {
    const std::wstring target = url.toString(QUrl::FullyEncoded).toStdWString();
    // ShellExecute returns a number above 32 on success.
    return reinterpret_cast<INT_PTR>(
               ::ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) > 32;
  }
};

}  // namespace

DesktopShell& SystemShell() {
  static WindowsShell shell;
  return shell;
}

ConsoleCommand PingConsoleCommand(const QString& address) {
  wchar_t system[MAX_PATH] = {};
  const UINT n = ::GetSystemDirectoryW(system, MAX_PATH);
  const QString cmd =
      n > 0 && n < MAX_PATH
          ? QDir::toNativeSeparators(QString::fromWCharArray(system, int(n)) + QStringLiteral("/cmd.exe"))
          : QStringLiteral("cmd.exe");
  return {cmd, {QStringLiteral("/k"), QStringLiteral("ping"), QStringLiteral("-t"), address}};
}

}  // namespace platform
