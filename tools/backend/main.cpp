// The spooler's backend for queues that follow their box (device URI
// ruze3://SERIAL/PORT?host=ADDRESS). Run without arguments it lists the
// printers of the boxes announcing themselves, as `lpinfo -v` asks every
// backend; run by the spooler with a job it waits for the box with that
// serial number (where it was last found, at the URI's address, or among
// the announcing boxes) and streams the job to the printer's port there.
//   ruze3 job-id user title copies options [file]
// No Qt application object: nothing here needs an event loop, and one
// would read the job's arguments first.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "AddressCache.h"
#include "BoxWait.h"
#include "DeviceLine.h"
#include "JobArguments.h"
#include "JobStream.h"
#include "discovery/AnnouncementWait.h"
#include "links/net/BoxSerial.h"
#include "links/net/DeviceUri.h"
#include "util/MsgDlg.h"

namespace {

// The spooler's backend exit codes.
constexpr int kBackendOk = 0;
constexpr int kBackendFailed = 1;

// A time from the spooler's environment (tests shorten them), else fallback.
std::chrono::milliseconds Seconds(const char *variable, int fallback) {
  const char *v = std::getenv(variable);
  const int s = v ? std::atoi(v) : 0;
  return std::chrono::seconds(s > 0 && s <= 300 ? s : fallback);
}

// What the links would show in a window goes to the spooler's log.
class LogPresenter final : public util::MessagePresenter {
 public:
  LogPresenter() : previous_(util::SetMessagePresenter(this)) {}
  ~LogPresenter() override { util::SetMessagePresenter(previous_); }
  int Show(int, const QString &, const QString &text) override {
    std::fprintf(stderr, "DEBUG: %s\n", qPrintable(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))));
    return util::kMsgResultOk;
  }

 private:
  util::MessagePresenter *previous_;
};

int ListPrinters() {
  std::string error;
  const bool ok = discovery::ListenForBoxes(
      Seconds("RUZE3_BACKEND_LIST_SECONDS", 3),
      [](const discovery::AnnouncedBox &box) {
        if (!box.announced.name) return false;
        const links::SerialProbe serial = links::AskBoxSerial(QString::fromStdString(box.address));
        if (serial.outcome != links::SerialProbe::Outcome::Serial) return false;
        const std::string name = protocol::SentBytes(*box.announced.name).toStdString();
        for (const protocol::AnnouncedPrinter &p : box.announced.printers) {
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

// Ends as the spooler's SIGTERM would have ended it.
[[noreturn]] void EndByTerm() {
  ::signal(SIGTERM, SIG_DFL);
  ::raise(SIGTERM);
  std::_Exit(kBackendFailed);
}

int Print(const backend::JobArguments &args) {
  const std::optional<links::DeviceUri> uri = links::ParseDeviceUri(args.deviceUri);
  if (!uri) {
    std::fprintf(stderr,
                 "ERROR: Not a device URI of this backend "
                 "(ruze3://SERIAL/PORT?host=ADDRESS): %s\n",
                 args.deviceUri.c_str());
    return kBackendFailed;
  }
  int fd = 0;
  if (!args.file.empty()) {
    fd = ::open(args.file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      std::fprintf(stderr, "ERROR: Cannot open the job file: %s\n", std::strerror(errno));
      return kBackendFailed;
    }
  }
  const backend::BoxWaitTimes waits{Seconds("RUZE3_BACKEND_FIND_SECONDS", 15), std::chrono::seconds(5)};
  backend::StreamTimes stream;
  stream.stalledMs = int(Seconds("RUZE3_BACKEND_STALL_SECONDS", 10).count());
  const std::string cache = backend::AddressCachePath();
  for (;;) {
    const std::string host = backend::WaitForBox(uri->serial, uri->host, cache, waits);
    switch (backend::StreamJob(fd, args.file.empty(), args.copies, host, uri->port, stream)) {
      case backend::StreamResult::Printed:
        return kBackendOk;
      case backend::StreamResult::Ended:
        EndByTerm();
      case backend::StreamResult::Broken:
      case backend::StreamResult::InputFailed:
        return kBackendFailed;
      case backend::StreamResult::NoPort:
        break;  // the box moved or restarts: look again
    }
    ::sleep(unsigned(waits.pause.count() / 1000));
  }
}

}  // namespace

int main(int argc, char **argv) {
  // First, before anything can change them.
  const backend::JobArguments args = backend::ReadJobArguments(argc, argv, std::getenv("DEVICE_URI"));
  // The spooler writes what the backend says to its log as it comes.
  std::setvbuf(stderr, nullptr, _IONBF, 0);
  const LogPresenter presenter;
  switch (args.mode) {
    case backend::JobArguments::Mode::List:
      return ListPrinters();
    case backend::JobArguments::Mode::Print:
      return Print(args);
    case backend::JobArguments::Mode::Wrong:
      break;
  }
  std::fprintf(stderr, "ERROR: %s\n", args.wrong.c_str());
  return kBackendFailed;
}
