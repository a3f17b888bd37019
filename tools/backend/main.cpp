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
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "AddressCache.h"
#include "BoxWait.h"
#include "DeviceLine.h"
#include "JobArguments.h"
#include "JobStream.h"
#include "SideChannel.h"
#include "discovery/AnnouncementWait.h"
#include "discovery/SerialQuestions.h"
#include "links/net/BoxSerial.h"
#include "links/net/DeviceUri.h"
#include "protocol/AnnouncementReader.h"
#include "util/MsgDlg.h"

namespace {

// The spooler's backend exit codes.
constexpr int kBackendOk = 0;
constexpr int kBackendFailed = 1;
constexpr int kBackendStop = 4;
constexpr int kBackendRetry = 6;
// Times the printer port may refuse while the box answers.
constexpr int kMostRefusals = 5;

// The device id of the printer on port, as the box's get_system_info names it.
std::optional<std::string> PrinterDeviceId(const std::string &systemInfo, uint16_t port) {
  try {
    for (const protocol::AnnouncedPrinter &p : protocol::ReadSystemInfo(QString::fromStdString(systemInfo)).printers)
      if (p.PortNumber() == port) return protocol::SentBytes(p.ieee1284).toStdString();
  } catch (const std::exception &) {
    // Not a reply that names its printers.
  }
  return std::nullopt;
}

// Waits until the filters' first bytes (or their end) can be read; false
// when standard input cannot be waited on.
bool WaitForData(int fd) {
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    const int r = ::poll(&p, 1, -1);
    if (r > 0) return true;
    if (r < 0 && errno != EINTR) {
      std::fprintf(stderr, "ERROR: Cannot wait for the job's data: %s\n", std::strerror(errno));
      return false;
    }
  }
}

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
  void Show(int, const QString &, const QString &text, util::MsgAnswered answered) override {
    std::fprintf(stderr, "DEBUG: %s\n", qPrintable(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))));
    if (answered) answered(util::kMsgResultOk);
  }

 private:
  util::MessagePresenter *previous_;
};

// One device line per printer of the box; the serial as the box gave it.
void ListBox(const discovery::AnnouncedBox &box, const QString &serial) {
  const std::string name = protocol::SentBytes(*box.announced.name).toStdString();
  for (const protocol::AnnouncedPrinter &p : box.announced.printers) {
    const std::optional<uint16_t> port = p.PortNumber();
    if (p.ieee1284.isEmpty() || !port) continue;
    std::string why;
    const std::optional<std::string> line = backend::DeviceLine(
        {serial.toStdString(), *port, box.address, name, protocol::SentBytes(p.ieee1284).toStdString()}, &why);
    if (line)
      std::fputs(line->c_str(), stdout);
    else
      std::fprintf(stderr, "DEBUG: Not listed: the %s\n", why.c_str());
  }
  std::fflush(stdout);
}

// Every box heard within the time: at once when its announcement names its
// serial, else once it has answered the question for it. The questions run
// beside the listening, a few at a time, and end with it: a silent box
// costs nothing to the others.
int ListPrinters() {
  const std::chrono::milliseconds time = Seconds("RUZE3_BACKEND_LIST_SECONDS", 3);
  discovery::SerialQuestions questions(
      [](const QString &address, const links::SerialAsk &bounds) { return links::AskBoxSerial(address, bounds); },
      std::chrono::steady_clock::now() + time, 8);
  std::map<QString, discovery::AnnouncedBox> asked;
  const auto takeAnswers = [&] {
    for (const auto &[address, probe] : questions.TakeAnswers()) {
      const auto box = asked.find(address);
      if (box == asked.end()) continue;
      if (probe.outcome == links::SerialProbe::Outcome::Serial) ListBox(box->second, probe.serial);
      asked.erase(box);
    }
  };
  std::string error;
  const bool ok = discovery::ListenForBoxes(
      time,
      [&](const discovery::AnnouncedBox &box) {
        takeAnswers();
        if (!box.announced.name) return false;
        if (!box.announced.serial.isEmpty()) {
          ListBox(box, box.announced.serial);
          return false;
        }
        const QString address = QString::fromStdString(box.address);
        asked.emplace(address, box);
        questions.Put(address);
        return false;
      },
      &error,
      [&] {
        takeAnswers();
        return true;
      },
      discovery::Heard::FirstPerAddress, questions.AnsweredFd());
  questions.Cut();
  takeAnswers();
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
  // A URI that can never work stops the queue, as the spooler's own
  // backends do: every job would fail the same way.
  if (!uri) {
    std::fprintf(stderr,
                 "ERROR: Not a device URI of this backend "
                 "(ruze3://SERIAL/PORT?host=IPV4-ADDRESS[&mac=HARDWARE-ADDRESS]): %s\n",
                 args.deviceUri.c_str());
    return kBackendStop;
  }
  if (uri->host.empty() && uri->hardwareAddress.empty()) {
    std::fprintf(stderr,
                 "ERROR: The device URI names neither the print server's address nor its hardware address: no "
                 "box can be trusted with the jobs (%s)\n",
                 args.deviceUri.c_str());
    return kBackendStop;
  }
  int fd = 0;
  if (!args.file.empty()) {
    fd = ::open(args.file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      std::fprintf(stderr, "ERROR: Cannot open the job file: %s\n", std::strerror(errno));
      return kBackendFailed;
    }
  }
  // What an earlier job left (one ended by a signal says nothing at its end).
  std::fprintf(stderr, "STATE: -connecting-to-device,offline-report,other\n");
  struct ClearAtEnd {
    ~ClearAtEnd() { std::fprintf(stderr, "STATE: -connecting-to-device,offline-report\n"); }
  } clearAtEnd;

  backend::BoxWaitTimes waits{Seconds("RUZE3_BACKEND_FIND_SECONDS", 15), Seconds("RUZE3_BACKEND_PAUSE_SECONDS", 5)};
  // A job for a class goes to the next member rather than waiting here.
  waits.once = std::getenv("CLASS") != nullptr;
  backend::StreamTimes stream;
  stream.stalledMs = int(Seconds("RUZE3_BACKEND_STALL_SECONDS", 10).count());
  const std::string cache = backend::AddressCachePath();
  const char *printer = std::getenv("PRINTER");
  const std::string queue = printer ? printer : "";

  // The device id the side channel gives: the printer's as the box reports
  // it, once the box has answered (asked at the URI's host when a filter
  // wants it sooner).
  std::mutex idLock;
  std::optional<std::string> systemInfo;
  const auto deviceId = [&]() -> std::optional<std::string> {
    std::unique_lock<std::mutex> hold(idLock);
    if (!systemInfo && !uri->host.empty()) {
      hold.unlock();
      links::SerialAsk bounds;
      bounds.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
      const links::SerialProbe there = links::AskBoxSerial(QString::fromStdString(uri->host), bounds);
      hold.lock();
      if (!systemInfo && there.outcome == links::SerialProbe::Outcome::Serial &&
          there.serial.toStdString() == uri->serial)
        systemInfo = there.systemInfo.toStdString();
    }
    if (!systemInfo) return std::nullopt;
    return PrinterDeviceId(*systemInfo, uri->port);
  };
  backend::StreamProgress progress;
  const backend::SideChannel sideChannel(progress, fd, deviceId);

  // As the spooler's own backends: nothing is looked for before the filters
  // have sent something.
  if (args.file.empty() && !WaitForData(fd)) return kBackendFailed;

  for (int refused = 0;;) {
    const std::optional<backend::BoxAt> box = backend::WaitForBox(*uri, queue, cache, waits);
    if (!box) {
      std::fprintf(stderr, "INFO: Unable to contact printer, queuing on next printer in class.\n");
      return kBackendFailed;
    }
    {
      const std::lock_guard<std::mutex> hold(idLock);
      systemInfo = box->systemInfo;
    }
    switch (backend::StreamJob(fd, args.file.empty(), args.copies, box->address, uri->port, stream, &progress)) {
      case backend::StreamResult::Printed:
        return kBackendOk;
      case backend::StreamResult::Ended:
        EndByTerm();
      case backend::StreamResult::Broken:
      case backend::StreamResult::InputFailed:
        return kBackendFailed;
      case backend::StreamResult::NoPort:
        break;
    }
    if (waits.once) {
      std::fprintf(stderr, "INFO: Unable to contact printer, queuing on next printer in class.\n");
      return kBackendFailed;
    }
    // The box answers but its printer port does not take the job: a few
    // tries, then the spooler's own retry.
    if (++refused == kMostRefusals) {
      std::fprintf(stderr,
                   "ERROR: The print server %s at %s answers, but its printer port %u refused the job %d times (no "
                   "printer on that port, or it is off?); the spooler tries again later\n",
                   uri->serial.c_str(), box->address.c_str(), unsigned(uri->port), kMostRefusals);
      return kBackendRetry;
    }
    std::fprintf(stderr,
                 "INFO: The printer port %u of the print server at %s refuses the job; trying again (%d of %d)\n",
                 unsigned(uri->port), box->address.c_str(), refused + 1, kMostRefusals);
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
