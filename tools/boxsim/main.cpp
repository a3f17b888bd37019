// boxsim: a simulated print server box, the peer of the tool's integration
// tests and of the demo run. Everything runs in one poll() loop.
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

#include "Announcer.h"
#include "Commands.h"
#include "EventLoop.h"
#include "ManyBoxes.h"
#include "MqttSide.h"
#include "Net.h"
#include "Options.h"
#include "PrinterPorts.h"
#include "Responder.h"
#include "TcpServer.h"
#include "UsbPty.h"

using namespace boxsim;

namespace {

// Every box listens on this same port; the boxes differ only by address.
constexpr uint16_t kCommandPort = 5000;

int Fail(const std::string& what, int code = 1) {
  std::fprintf(stderr, "boxsim: %s\n", what.c_str());
  return code;
}

// A usb entry counts only when its info is non-empty. std::stoi reads leading digits, so "abc"
// throws and "70000" fails the range check; both are reported and skipped. Duplicate ports
// collapse in the set.
std::set<uint16_t> PrinterPortsOf(const BoxState& s) {
  std::set<uint16_t> ports;
  for (const auto& u : s.usb) {
    if (u.info.empty()) continue;
    try {
      const int p = std::stoi(u.port);
      if (p > 0 && p < 65536) {
        ports.insert(static_cast<uint16_t>(p));
        continue;
      }
    } catch (const std::exception&) {
    }
    std::fprintf(stderr, "boxsim: printer port \"%s\" is no TCP port, not served\n", u.port.c_str());
  }
  return ports;
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Everything one box serves on its address.
struct SimulatedBox {
  // Members are initialised in declaration order: handler takes state, responder takes handler,
  // tcp takes responder. Reordering the member declarations would pass references to members that
  // are not yet built.
  SimulatedBox(EventLoop& loop, BoxState initial, Misbehaviour misbehaviour, RequestLog& log, const in_addr& addr,
               const std::string& jobsDir, const PortMisbehaviour& portMisbehaviour)
      : state(std::move(initial)),
        handler(state),
        responder(handler, std::move(misbehaviour), log),
        tcp(loop, responder),
        printers(loop, addr, jobsDir, portMisbehaviour),
        loop_(loop),
        addr_(addr) {}

  // The printer hook is installed only after the first Sync succeeds. A later Sync failure is only
  // logged, because the box keeps serving its other ports.
  bool Serve(std::string& err) {
    if (!tcp.Listen(addr_, kCommandPort, err)) return false;
    if (!printers.Sync(PrinterPortsOf(state), err)) return false;
    handler.onPortsChanged = [this] {
      std::string e;
      if (!printers.Sync(PrinterPortsOf(state), e)) std::fprintf(stderr, "boxsim: %s\n", e.c_str());
    };
    return true;
  }

  // Calling this again replaces the earlier Announcer.
  bool Announce(const in_addr& to, uint16_t port, std::chrono::milliseconds interval, AnnounceKind kind,
                std::string& err) {
    announcer = std::make_unique<Announcer>(loop_, state);
    return announcer->Start(addr_, to, port, interval, kind, err);
  }

  BoxState state;
  CommandHandler handler;
  Responder responder;
  TcpCommandServer tcp;
  PrinterPorts printers;
  std::unique_ptr<Announcer> announcer;

 private:
  EventLoop& loop_;
  in_addr addr_;
};

}  // namespace

// Exit codes: 0 after help or a normal stop, 2 for bad options, 1 (Fail's default) for failures
// while starting.
int main(int argc, char** argv) {
  Options o;
  std::string err;
  switch (ParseOptions(argc, argv, o, err)) {
    case ParseResult::Help:
      std::fputs(UsageText(), stdout);
      return 0;
    case ParseResult::Error:
      std::fprintf(stderr, "boxsim: %s\n(see boxsim --help)\n", err.c_str());
      return 2;
    case ParseResult::Run:
      break;
  }

  BoxState base;
  try {
    base = BuildState(o);
  } catch (const std::runtime_error& e) {
    return Fail(e.what(), 2);
  }
  in_addr first{};
  if (!ParseIPv4(o.address, first)) return Fail("--address needs a dotted IPv4 address: " + o.address, 2);
  in_addr last{};
  // This checks that the address for box number o.boxes exists before anything is opened. The loop
  // below calls NthAddress for 1..o.boxes without checking its result again.
  if (!NthAddress(first, o.boxes, last)) return Fail("--boxes: the addresses run past 255.255.255.255", 2);
  if (!o.jobsDir.empty() && !IsDirectory(o.jobsDir)) return Fail("--jobs-dir: not a folder: " + o.jobsDir, 2);
  std::vector<Misbehaviour> misbehaviours;
  // On success there is one Misbehaviour per box, picked below by index i - 1.
  if (auto e = MisbehaviourPerBox(o.misbehaviour, o.boxMisbehaviours, o.boxes, misbehaviours)) return Fail(*e, 2);
  in_addr announceTo{};
  if (o.announceTo != "off") {
    if (!ParseIPv4(o.announceTo, announceTo)) return Fail("--announce-to needs a dotted IPv4 address or off", 2);
    // Only an address whose top octet is 127 (loopback) is on this computer; any other is allowed,
    // with a warning.
    if ((ntohl(announceTo.s_addr) >> 24) != 127)
      std::fprintf(stderr, "boxsim: announcing to %s, off this computer, as asked\n", o.announceTo.c_str());
  }

  // SIGTERM/SIGINT arrive as readable data in the loop; SIGPIPE never.
  ::signal(SIGPIPE, SIG_IGN);
  // The signals must be blocked before signalfd is created. Otherwise their default action ends
  // the process before the loop can stop cleanly and run the destructors.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  ::sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
  const int sigFd = ::signalfd(-1, &stopSignals, SFD_CLOEXEC | SFD_NONBLOCK);
  if (sigFd < 0) return Fail("signalfd failed");

  EventLoop loop;
  loop.Watch(sigFd, POLLIN, [&loop](short) { loop.Stop(); });
  // A parent that dies hands us to another (init or a subreaper): the
  // address is then freed for the next run.
  std::function<void()> watchParent;
  // watchParent reschedules itself every 250 ms and captures itself by reference. This works
  // because it lives in main's scope until main returns.
  if (o.exitWithParent) {
    watchParent = [&loop, &watchParent, parent = ::getppid()] {
      if (::getppid() != parent) return loop.Stop();
      loop.After(std::chrono::milliseconds(250), watchParent);
    };
    watchParent();
  }

  RequestLog log;
  // A single log is shared by the responders of all boxes.
  if (!o.logFile.empty() && !log.Open(o.logFile, err)) return Fail("--log: " + err);

  std::vector<std::unique_ptr<SimulatedBox>> boxes;
  // Boxes are held by unique_ptr because Serve's lambda captures this, and the MQTT side keeps
  // pointers to the responders. Boxes stored by value would move when the vector grows.
  for (int i = 1; i <= o.boxes; ++i) {
    in_addr addr{};
    NthAddress(first, i, addr);
    boxes.push_back(std::make_unique<SimulatedBox>(loop, NumberedState(base, i, o.boxes),
                                                   misbehaviours[static_cast<std::size_t>(i - 1)], log, addr, o.jobsDir,
                                                   o.portMisbehaviour));
    SimulatedBox& box = *boxes.back();
    if (!box.Serve(err)) return Fail(err);
    if (o.announceTo != "off" && !box.Announce(announceTo, static_cast<uint16_t>(o.announcePort),
                                               std::chrono::milliseconds(o.announceIntervalMs), o.announceKind, err))
      return Fail(err);
  }
  // The USB side answers as the first box.
  Responder& responder = boxes.front()->responder;

  std::unique_ptr<UsbPtySide> usb;
  if (!o.usbSymlink.empty()) {
    usb = std::make_unique<UsbPtySide>(loop, responder);
    if (!usb->Open(o.usbSymlink, err)) return Fail("--usb-symlink: " + err);
    std::fprintf(stderr, "boxsim: usb side on %s (%s)\n", usb->DevicePath().c_str(), o.usbSymlink.c_str());
  }

  // "boxsim ready" goes to stdout and is flushed at once, so a parent reading a pipe sees it
  // without waiting for the buffer.
  auto ready = [] {
    std::fputs("boxsim ready\n", stdout);
    std::fflush(stdout);
  };
  std::unique_ptr<MqttSide> mqtt;
  if (!o.broker.empty()) {
    MqttSettings ms;
    ms.host = o.broker;
    ms.port = o.brokerPort;
    ms.user = o.brokerUser;
    ms.password = o.brokerPassword;
    // The MQTT client binds to the first box's address text.
    ms.bindAddress = o.address;
    std::vector<MqttSide::Box> served;
    for (auto& box : boxes) served.push_back({box->state.serial, &box->responder});
    mqtt = std::make_unique<MqttSide>(loop, std::move(served), ms);
    // Ready only once requests on the serial topic can reach us.
    mqtt->onSubscribed = ready;
    if (!mqtt->Start(err)) return Fail(err);
  } else {
    ready();
  }

  // Run returns after loop.Stop, from a stop signal or from a changed parent. Then the locals'
  // destructors close the ports.
  loop.Run();
  ::close(sigFd);
  return 0;
}
