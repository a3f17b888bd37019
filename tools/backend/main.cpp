// The spooler's backend for queues that follow their box (device URI
// ruze3://SERIAL/PORT?host=ADDRESS). Run without arguments it lists the
// printers of the boxes announcing themselves, as `lpinfo -v` asks every
// backend; run by the spooler with a job it finds the box by its serial
// number, at its last address or among the announcing boxes, and streams
// the job to the printer's port there.
//   ruze3 job-id user title copies options [file]
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "DeviceLine.h"
#include "JobArguments.h"
#include "discovery/AnnouncementWait.h"
#include "discovery/FindBox.h"
#include "links/net/BoxSerial.h"
#include "links/net/DeviceUri.h"
#include "platform/TcpSocket.h"
#include "util/MsgDlg.h"

namespace {

// The spooler's backend exit codes.
constexpr int kBackendOk = 0;
constexpr int kBackendFailed = 1;
constexpr int kBackendRetry = 6;

constexpr int kConnectMs = 10000;
constexpr int kWriteMs = 60000;  // a printer busy with paper may take its time

// How long to listen: the spooler's environment may shorten it (tests).
std::chrono::milliseconds Seconds(const char* variable, int fallback) {
  const char* v = std::getenv(variable);
  const int s = v ? std::atoi(v) : 0;
  return std::chrono::seconds(s > 0 && s <= 300 ? s : fallback);
}

// What the links would show in a window goes to the spooler's log.
class LogPresenter final : public SFunc::MessagePresenter {
 public:
  LogPresenter() : previous_(SFunc::SetMessagePresenter(this)) {}
  ~LogPresenter() override { SFunc::SetMessagePresenter(previous_); }
  int Show(int, const QString&, const QString& text) override {
    std::fprintf(stderr, "DEBUG: %s\n", qPrintable(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))));
    return SFunc::kMsgResultOk;
  }

 private:
  SFunc::MessagePresenter* previous_;
};

int ListPrinters() {
  std::string error;
  const bool ok = discovery::ListenForBoxes(
      Seconds("RUZE3_BACKEND_LIST_SECONDS", 3),
      [](const discovery::AnnouncedBox& box) {
        if (!box.announced.name) return false;
        const links::SerialProbe serial = links::AskBoxSerial(QString::fromStdString(box.address));
        if (serial.outcome != links::SerialProbe::Outcome::Serial) return false;
        const std::string name = protocol::SentBytes(*box.announced.name).toStdString();
        for (const protocol::AnnouncedPrinter& p : box.announced.printers) {
          const std::optional<uint16_t> port = p.PortNumber();
          if (p.ieee1284.isEmpty() || !port) continue;
          std::string why;
          const std::optional<std::string> line = backend::DeviceLine(
              {serial.serial.toStdString(), *port, box.address, name, protocol::SentBytes(p.ieee1284).toStdString()},
              &why);
          if (line)
            std::fputs(line->c_str(), stdout);
          else
            std::fprintf(stderr, "DEBUG: Not listed: the %s\n", why.c_str());
        }
        std::fflush(stdout);
        return false;
      },
      &error);
  if (!ok) std::fprintf(stderr, "DEBUG: %s\n", error.c_str());
  return kBackendOk;
}

// Streams the job to the printer's port: the whole file once per copy.
int Send(int fd, bool rewindable, int copies, const std::string& host, uint16_t port) {
  platform::TcpSocket socket;
  if (!socket.Connect(QString::fromStdString(host), port, kConnectMs)) {
    std::fprintf(stderr, "INFO: The printer's port %s:%u does not answer; trying again later\n", host.c_str(), port);
    return kBackendRetry;
  }
  std::fprintf(stderr, "STATE: -connecting-to-device\nINFO: Sending the job to %s:%u\n", host.c_str(), port);
  long long sent = 0;
  static char buf[64 * 1024];
  for (int copy = 0; copy < copies; ++copy) {
    if (copy > 0 && ::lseek(fd, 0, SEEK_SET) != 0) break;
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        std::fprintf(stderr, "ERROR: Cannot read the job: %s\n", std::strerror(errno));
        return kBackendFailed;
      }
      if (n == 0) break;
      if (socket.WriteAll(buf, size_t(n), kWriteMs) != platform::TcpSocket::Io::Done) {
        std::fprintf(stderr, "INFO: The connection to %s:%u broke off after %lld bytes; trying again later\n",
                     host.c_str(), port, sent);
        return kBackendRetry;
      }
      sent += n;
    }
    if (!rewindable) break;
  }
  socket.Shutdown();
  std::fprintf(stderr, "DEBUG: Sent %lld bytes\nINFO: Ready to print.\n", sent);
  return kBackendOk;
}

}  // namespace

int main(int argc, char** argv) {
  // First, before anything can change them. No Qt application object:
  // nothing here needs an event loop, and one would take options out of argv.
  const backend::JobArguments args = backend::ReadJobArguments(argc, argv, std::getenv("DEVICE_URI"));
  LogPresenter presenter;
  if (args.mode == backend::JobArguments::Mode::List) return ListPrinters();
  if (args.mode == backend::JobArguments::Mode::Wrong) {
    std::fprintf(stderr, "ERROR: %s\n", args.wrong.c_str());
    return kBackendFailed;
  }
  const std::optional<links::DeviceUri> uri = links::ParseDeviceUri(args.deviceUri);
  if (!uri) {
    std::fprintf(stderr, "ERROR: Not a device URI of this backend (ruze3://SERIAL/PORT?host=ADDRESS): %s\n",
                 args.deviceUri.c_str());
    return kBackendFailed;
  }
  int fd = 0;
  const int copies = args.copies;
  if (!args.file.empty()) {
    fd = ::open(args.file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      std::fprintf(stderr, "ERROR: Cannot open the job file: %s\n", std::strerror(errno));
      return kBackendFailed;
    }
  }

  std::fprintf(stderr, "STATE: +connecting-to-device\nINFO: Looking for the print server %s\n", uri->serial.c_str());
  const discovery::BoxFound found = discovery::FindBox({.serial = QString::fromStdString(uri->serial),
                                                        .askFirst = QString::fromStdString(uri->host),
                                                        .listen = Seconds("RUZE3_BACKEND_FIND_SECONDS", 15)});
  if (found.outcome != discovery::BoxFound::Outcome::Found) {
    if (!found.error.isEmpty()) std::fprintf(stderr, "DEBUG: %s\n", qPrintable(found.error));
    // An error line: the spooler logs it and shows it while the job waits.
    if (found.outcome == discovery::BoxFound::Outcome::NoAnswer)
      std::fprintf(stderr,
                   "ERROR: The print server %s was not found on the network: the box at %s announced itself but "
                   "did not answer; trying again later\n",
                   uri->serial.c_str(), qPrintable(found.address));
    else
      std::fprintf(stderr, "ERROR: The print server %s was not found on the network; trying again later\n",
                   uri->serial.c_str());
    return kBackendRetry;
  }
  const std::string host = found.address.toStdString();
  if (host != uri->host)
    std::fprintf(stderr, "INFO: The print server %s is now at %s\n", uri->serial.c_str(), host.c_str());
  return Send(fd, !args.file.empty(), copies, host, uri->port);
}
