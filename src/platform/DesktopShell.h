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
  // Opens a console window running ping on address until stopped, then
  // waiting to be closed. False with a reason when none can be started.
  virtual bool StartPingConsole(const QString& address, QString* reason) = 0;
  virtual bool OpenUrl(const QUrl& url) = 0;
};

// The shell in use; tests install their own with SetDesktopShell.
DesktopShell& Shell();
// The system's own, which Shell() gives when no other was set.
DesktopShell& SystemShell();
DesktopShell* SetDesktopShell(DesktopShell* shell);

// The program and arguments that run the ping console (a terminal on Linux,
// the command interpreter on Windows), or an empty program when none of the
// known terminals is installed. The address travels as an argument of its
// own, never inside a shell string.
struct ConsoleCommand {
  QString program;
  QStringList arguments;
};
ConsoleCommand PingConsoleCommand(const QString& address);

}  // namespace platform
