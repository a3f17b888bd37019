#pragma once
// Starting things on the desktop: a console that pings an address until the
// user stops it, and the web browser. Behind an interface so tests see what
// would have been started instead of opening windows.
#include <QString>
#include <QStringList>
#include <QUrl>

namespace platform {

class DesktopShell {
 public:
  virtual ~DesktopShell() = default;
  // Opens a terminal window running ping on address until stopped, then
  // waiting for a key. False with a reason when no terminal is installed.
  virtual bool StartPingConsole(const QString& address, QString* reason) = 0;
  virtual bool OpenUrl(const QUrl& url) = 0;
};

// The shell in use; tests install their own with SetDesktopShell.
DesktopShell& Shell();
DesktopShell* SetDesktopShell(DesktopShell* shell);

// The program and arguments that run the ping console in a terminal, or an
// empty program when none of the known terminals is installed. The address
// travels as an argument of its own, never inside a shell string.
struct ConsoleCommand {
  QString program;
  QStringList arguments;
};
ConsoleCommand PingConsoleCommand(const QString& address);

}  // namespace platform
