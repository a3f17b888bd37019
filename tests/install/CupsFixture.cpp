/*
 * Runs a private cupsd for tests. Start builds a spool tree under the fixture's temporary folder,
 * links the system's server programs and backends into it, writes cupsd.conf and cups-files.conf,
 * starts cupsd in the foreground and waits for its loopback port. Only then does it point this
 * process's CUPS_SERVER and CUPS_SERVERBIN at that daemon, remembering any earlier values. Stop,
 * also run by the destructor, restores or unsets those values. Log joins the daemon's own output
 * with its error log file.
 */
#include "CupsFixture.h"

#include <grp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace testsupport {

namespace {

// Returns false when the file cannot be opened or written, since the stream's state after the
// write carries both failures.
bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  return bool(out);
}

// A file that is not there gives an empty string, so Log can be called before cupsd has written
// its error log.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A folder cupsd and its filters (which run as lp) may use: owned by root
// and group lp like the spooler's own; open to all when we cannot chown.
void MakeDir(const std::string& path, mode_t mode) {
  ::mkdir(path.c_str(), 0755);
  // Without an lp group, or when chown fails because we are not root, only the sticky bit of the
  // asked mode is kept and the folder is opened to all: 01770 becomes 01777, and 0710 becomes
  // 0777. The mkdir result is not checked, so a folder that is already there is reused.
  const struct group* lp = getgrnam("lp");
  if (lp && ::chown(path.c_str(), 0, lp->gr_gid) == 0) {
    ::chmod(path.c_str(), mode);
  } else {
    ::chmod(path.c_str(), (mode & S_ISVTX) | 0777);
  }
}

}  // namespace

// Binding port 0 lets the kernel choose an unused port, which is read back with getsockname. The
// socket is then closed so cupsd can bind the port. Returns 0 when bind or getsockname fails.
int FreeTcpPort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port = ntohs(addr.sin_port);
  ::close(fd);
  return port;
}

CupsFixture::~CupsFixture() { Stop(); }

bool CupsFixture::Start(const Options& options) {
  const std::string root = dir_.path();
  if (root.empty()) return false;
  port_ = FreeTcpPort();
  MakeDir(root + "/spool", 0710);
  MakeDir(root + "/tmp", 01770);
  MakeDir(root + "/cache", 0770);
  MakeDir(root + "/state", 0755);
  MakeDir(root + "/log", 0755);

  // With a password wanted, the printer and class administration operations need Basic
  // authentication as a member of @SYSTEM, which cups-files.conf below sets to group root. Other
  // operations fall to the Limit All that allows all.
  const std::string adminPolicy = options.adminNeedsPassword ? R"(
  <Limit CUPS-Add-Modify-Printer CUPS-Delete-Printer CUPS-Add-Modify-Class CUPS-Delete-Class CUPS-Set-Default>
    AuthType Basic
    Require user @SYSTEM
    Order deny,allow
  </Limit>)"
                                                             : "";
  // The system's programs, with the system's backends but ours (an installed
  // ruze3 package must not change what a test sees), and the extra backend.
  // Backends that run as the spooler's user (socket, ipp) reach their
  // programs through this folder.
  if (::chmod(root.c_str(), 0711) != 0) return false;
  const std::string serverBin = root + "/serverbin";
  MakeDir(serverBin, 0755);
  MakeDir(serverBin + "/backend", 0755);
  // A fresh temporary root has none of these names, so symlink fails only on a root that was
  // already filled.
  for (const char* part : {"cgi-bin", "daemon", "driver", "filter", "monitor", "notifier"})
    if (::symlink((std::string("/usr/lib/cups/") + part).c_str(), (serverBin + "/" + part).c_str()) != 0) return false;
  // Backends are linked one by one rather than as a folder, so that one entry can be left out and
  // the extra backend can sit beside them. This create_symlink overload throws on failure instead
  // of returning false.
  for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/cups/backend"))
    if (entry.path().filename() != "ruze3")
      std::filesystem::create_symlink(entry.path(), serverBin + "/backend/" + entry.path().filename().string());
  if (!options.extraBackend.empty()) {
    const std::string ours = serverBin + "/backend/" + std::filesystem::path(options.extraBackend).filename().string();
    std::error_code failed;
    // The backend is copied rather than linked so that the copy's mode can be set, and
    // overwrite_existing replaces a system link of the same file name.
    std::filesystem::copy_file(options.extraBackend, ours, std::filesystem::copy_options::overwrite_existing, failed);
    if (failed || ::chmod(ours.c_str(), 0755) != 0) return false;
  }
  std::ostringstream conf;
  // cupsd listens on loopback TCP, used through CUPS_SERVER, and on the local socket, which is
  // used by clients that must be known as administrators. cupsdDirectives come last, so they
  // override the lines before.
  conf << "Listen 127.0.0.1:" << port_ << "\n"
       << "Listen " << LocalSocket() << "\n"
       << "LogLevel info\nBrowsing Off\nWebInterface No\nDefaultAuthType Basic\n"
       << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
       << "<Policy default>" << adminPolicy << "\n"
       << "  <Limit All>\n    Order deny,allow\n    Allow all\n  </Limit>\n</Policy>\n"
       << options.cupsdDirectives << "\n";
  std::ostringstream files;
  files << "ServerRoot " << root << "\nRequestRoot " << root << "/spool\nTempDir " << root << "/tmp\n"
        << "CacheDir " << root << "/cache\nStateDir " << root << "/state\n"
        << "AccessLog " << root << "/log/access_log\nErrorLog " << root << "/log/error_log\n"
        << "PageLog " << root << "/log/page_log\nPrintcap " << root << "/printcap\n"
        << "SystemGroup root\nServerBin " << serverBin << "\n";
  for (const auto& [name, value] : options.environment) files << "SetEnv " << name << " " << value << "\n";
  if (!WriteFile(root + "/cupsd.conf", conf.str()) || !WriteFile(root + "/cups-files.conf", files.str())) return false;

  // -f keeps cupsd in the foreground, so the child process is the daemon itself and stopping it
  // stops cupsd.
  if (!cupsd_.Start("/usr/sbin/cupsd", {"-f", "-c", root + "/cupsd.conf", "-s", root + "/cups-files.conf"}))
    return false;
  if (!WaitForTcpPort("127.0.0.1", port_, std::chrono::seconds(15))) return false;

  // The environment is changed only after every step that can fail, so an early false return
  // leaves nothing to restore.
  if (const char* old = std::getenv("CUPS_SERVER")) {
    hadServer_ = true;
    oldServer_ = old;
  }
  setenv("CUPS_SERVER", Server().c_str(), 1);
  // Where this process looks for the spooler's programs: the same as the spooler.
  if (const char* old = std::getenv("CUPS_SERVERBIN")) oldServerBin_ = old;
  // Kept apart from oldServerBin_ because an unset variable and an empty one are restored
  // differently.
  hadServerBin_ = std::getenv("CUPS_SERVERBIN") != nullptr;
  setenv("CUPS_SERVERBIN", serverBin.c_str(), 1);
  setServerBin_ = true;
  started_ = true;
  return true;
}

// started_ is cleared at the end, so a second Stop, such as the destructor's after an explicit
// one, does nothing.
void CupsFixture::Stop() {
  if (!started_) return;
  cupsd_.Stop();
  if (hadServer_)
    setenv("CUPS_SERVER", oldServer_.c_str(), 1);
  else
    unsetenv("CUPS_SERVER");
  if (setServerBin_) {
    if (hadServerBin_)
      setenv("CUPS_SERVERBIN", oldServerBin_.c_str(), 1);
    else
      unsetenv("CUPS_SERVERBIN");
    setServerBin_ = false;
  }
  started_ = false;
}

std::string CupsFixture::Server() const { return "127.0.0.1:" + std::to_string(port_); }

std::string CupsFixture::Log() const { return cupsd_.Log() + ReadFile(dir_.path() + "/log/error_log"); }

}  // namespace testsupport
