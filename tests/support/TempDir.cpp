#include "TempDir.h"

#include <QDir>
#include <QTemporaryDir>
#include <filesystem>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#endif

namespace testsupport {

TempDir::TempDir() {
#ifdef _WIN32
  QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/ruze-test-XXXXXX"));
  dir.setAutoRemove(false);
  path_ = dir.isValid() ? dir.path().toStdString() : "";
#else
  char tmpl[] = "/tmp/ruze-test-XXXXXX";
  const char* p = mkdtemp(tmpl);
  path_ = p ? p : "";
  // Spooler and broker processes switch users and must be able to enter it.
  if (!path_.empty()) ::chmod(path_.c_str(), 0755);
#endif
}

TempDir::~TempDir() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

}  // namespace testsupport
