// ruze3: configures a print server box and installs its printers.
#include "CommandLine.h"
#include "MainWindow.h"
#include "MessageBoxPresenter.h"
#include "RuzeApplication.h"
#include "Translations.h"
#include "install/CupsThread.h"
#include "util/AppInfo.h"
#include "util/MsgDlg.h"
#include "util/Requests.h"

int main(int argc, char **argv) {
  // Before the application object: it would need a display.
  const app::CommandLineAnswer commandLine = app::ReadCommandLine(argc, argv, stdout, stderr);
  if (commandLine.exitStatus) return *commandLine.exitStatus;
  app::RuzeApplication application(argc, argv);
  // No display name: the platform would add it to every window title.
  QApplication::setApplicationName(util::AppTitle());
  app::InstallTranslations(&application, QLocale::system());
  app::MessageBoxPresenter presenter;
  util::SetMessagePresenter(&presenter);

  // Spooler calls are waited for on requests' threads, never here.
  CupsThread::SetWindowThread(std::this_thread::get_id());
  app::MainWindow window;
  if (!commandLine.connectAddress.empty())
    window.ConnectOnStart(QString::fromLocal8Bit(commandLine.connectAddress.c_str()));
  window.show();
  const int rc = QApplication::exec();
  util::SetMessagePresenter(nullptr);
  // The window cancelled its requests when it closed; their threads end
  // within moments. One stuck in a name look-up is not waited for.
  util::Requests::WaitForWorkersToEnd(500);
  return rc;
}
