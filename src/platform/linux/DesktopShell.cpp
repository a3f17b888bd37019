#include "platform/DesktopShell.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

namespace platform {
namespace {

// The context this file's texts are translated in.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(DesktopShell)
};

// ping runs until Ctrl+C; the pause keeps the window up to read the result.
// Ctrl+C reaches the shell too: its own trap (not an ignore, which ping
// would inherit) keeps it alive for the pause. $1 is the pause's prompt, in
// the user's language, $2 the address.
const char* const kScript = "trap : INT; ping \"$2\"; trap - INT; printf '\\n%s' \"$1\"; read -r _";

class LinuxShell final : public DesktopShell {
 public:
  bool StartPingConsole(const QString& address, QString* reason) override {
    const ConsoleCommand c = PingConsoleCommand(address);
    if (c.program.isEmpty()) {
      if (reason)
        *reason = Tr::tr(
            "No terminal program was found to run ping in. Please install one (for example xterm) and try again");
      return false;
    }
    if (!QProcess::startDetached(c.program, c.arguments)) {
      if (reason) *reason = Tr::tr("Could not start %1").arg(c.program);
      return false;
    }
    return true;
  }
  bool OpenUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

}  // namespace

DesktopShell& SystemShell() {
  static LinuxShell shell;
  return shell;
}

ConsoleCommand PingConsoleCommand(const QString& address) {
  const QStringList inner = {QStringLiteral("sh"),
                             QStringLiteral("-c"),
                             QString::fromLatin1(kScript),
                             QStringLiteral("sh"),
                             Tr::tr("Press Enter to close this window..."),
                             address};
  // The Debian alternative first: it is the terminal the user chose.
  const struct {
    const char* program;
    const char* separator;
  } terminals[] = {{"x-terminal-emulator", "-e"}, {"gnome-terminal", "--"}, {"konsole", "-e"}, {"xfce4-terminal", "-x"},
                   {"mate-terminal", "-x"},       {"lxterminal", "-e"},     {"xterm", "-e"}};
  for (const auto& t : terminals) {
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(t.program));
    if (path.isEmpty()) continue;
    return {path, QStringList{QString::fromLatin1(t.separator)} + inner};
  }
  return {};
}

}  // namespace platform
