#pragma once
// A private print spooler for tests: cupsd with its own configuration,
// spool, cache and state under a temporary folder, listening on a free
// loopback port, found by the code under test through CUPS_SERVER. Stopped
// (and CUPS_SERVER restored) when the fixture goes.
#include <string>
#include <utility>
#include <vector>

#include "ChildProcess.h"

namespace testsupport {

class CupsFixture {
 public:
  struct Options {
    // Adding and changing printers needs an administrator's password, as on
    // a desktop where the user is not in the printer administrators' group.
    bool adminNeedsPassword = false;
    // A backend program of our own beside the system's ones, with the mode
    // the package gives it (0755: the spooler runs it as its own user, lp,
    // not as root). An installed ruze3 backend is never among the system's
    // ones here.
    std::string extraBackend;
    // More lines for cupsd.conf ("JobRetryInterval 1"); later lines win.
    std::string cupsdDirectives;
    // Set in the environment of the spooler's filters and backends.
    std::vector<std::pair<std::string, std::string>> environment;
  };

  CupsFixture() = default;
  ~CupsFixture();
  CupsFixture(const CupsFixture&) = delete;
  CupsFixture& operator=(const CupsFixture&) = delete;

  // Starts cupsd and waits until it accepts connections; false (with the
  // reason in Log()) when it does not come up.
  bool Start(const Options& options);
  bool Start() { return Start(Options{}); }
  void Stop();

  std::string Server() const;  // 127.0.0.1:PORT, also put in CUPS_SERVER
  // The spooler's local socket: a client of the same user as cupsd (an
  // administrator here) is known there by its credentials, with no password.
  std::string LocalSocket() const { return dir_.File("cups.sock"); }
  std::string Log() const;  // cupsd's output and error log
  const std::string& Root() const { return dir_.path(); }

 private:
  TempDir dir_;
  ChildProcess cupsd_;
  int port_ = 0;
  bool hadServer_ = false;
  std::string oldServer_;
  bool setServerBin_ = false;
  bool hadServerBin_ = false;
  std::string oldServerBin_;
  bool started_ = false;
};

// A free TCP port on 127.0.0.1 (free when asked; the caller binds it soon).
int FreeTcpPort();

}  // namespace testsupport
