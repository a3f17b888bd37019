/*
 * Starts the built ruze3-cli with the given arguments, waits up to a time limit, and returns its
 * exit code together with everything it wrote to standard output and standard error. Tests can
 * then check the tool as a user would see it.
 */
#pragma once
// Runs ruze3-cli as a process and keeps what it printed.
#include <QProcess>
#include <QStringList>
#include <string>

#include "ChildProcess.h"

namespace clitest {

struct CliResult {
  // Stays -1 when the process ran past the time limit or did not end with a normal exit.
  int exitCode = -1;
  QByteArray out;
  QByteArray err;
};

inline CliResult RunCli(const QStringList& args, int timeoutMs = 15000) {
  QProcess p;
  p.start(QString::fromStdString(testsupport::BinPath("ruze3-cli")), args);
  CliResult r;
  // On timeout the process is killed and waited for, so it does not outlive the test, and the
  // result keeps exit code -1 with a fixed message in err.
  if (!p.waitForFinished(timeoutMs)) {
    p.kill();
    p.waitForFinished();
    r.err = "ruze3-cli did not finish in time";
    return r;
  }
  // A crash is not a normal exit, so its code is replaced by -1.
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = p.readAllStandardOutput();
  r.err = p.readAllStandardError();
  return r;
}

}  // namespace clitest
