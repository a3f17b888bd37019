// GoogleTest entry point that owns a QApplication, so that widget, timer and
// socket code runs in tests as it does in the tool.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#ifndef _WIN32
#include <unistd.h>

#include <filesystem>

#include "ChildProcess.h"

namespace {

// The spooler's programs as a machine without the ruze3 package has them:
// whether this machine has the package installed must not change what a
// test sees (the wizard offers following only with the ruze3 backend).
void SpoolerProgramsWithoutOurs(const testsupport::TempDir& dir) {
  if (std::getenv("CUPS_SERVERBIN") || !std::filesystem::exists("/usr/lib/cups/backend/ruze3")) return;
  namespace fs = std::filesystem;
  const fs::path root = dir.File("serverbin");
  std::error_code failed;
  fs::create_directories(root / "backend", failed);
  for (const auto& entry : fs::directory_iterator("/usr/lib/cups", failed))
    if (entry.path().filename() != "backend") fs::create_symlink(entry.path(), root / entry.path().filename(), failed);
  for (const auto& entry : fs::directory_iterator("/usr/lib/cups/backend", failed))
    if (entry.path().filename() != "ruze3")
      fs::create_symlink(entry.path(), root / "backend" / entry.path().filename(), failed);
  setenv("CUPS_SERVERBIN", root.c_str(), 1);
}

}  // namespace
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#else
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const testsupport::TempDir serverBin;
  SpoolerProgramsWithoutOurs(serverBin);
#endif
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("DaviridUzaved uvirar ovod"));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
