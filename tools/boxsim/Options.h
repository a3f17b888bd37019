#pragma once
// boxsim's command line.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Announcer.h"
#include "BoxState.h"
#include "ManyBoxes.h"
#include "Misbehaviour.h"
#include "PrinterPorts.h"

namespace boxsim {

struct PrinterOption {
  int usb = 0;
  std::string info;
  std::optional<std::string> port;
};

struct Options {
  std::string address = "127.0.0.2";
  int boxes = 1;  // boxes on the addresses counting up from address
  std::string stateFile;
  std::optional<std::string> name, serial, software;
  bool noEth1 = false;
  bool noWlan = false;
  // Ends when the process that started it has gone, so that a test that
  // dies leaves no box holding its addresses.
  bool exitWithParent = false;
  std::vector<PrinterOption> printers;
  std::vector<std::pair<std::string, std::string>> replies;

  std::string announceTo = "127.0.0.1";  // "off": no announcements
  int announcePort = 5001;
  int announceIntervalMs = 1000;
  AnnounceKind announceKind = AnnounceKind::Valid;

  Misbehaviour misbehaviour;                      // every box
  std::vector<BoxMisbehaviour> boxMisbehaviours;  // some of the boxes
  PortMisbehaviour portMisbehaviour;
  std::string logFile;
  std::string usbSymlink;
  std::string jobsDir;

  std::string broker;  // empty: no MQTT side
  int brokerPort = 61613;
  std::string brokerUser = "xyr";
  std::string brokerPassword = "xyr@mqtt-password-00001";
};

enum class ParseResult { Run, Help, Error };

ParseResult ParseOptions(int argc, char** argv, Options& out, std::string& err);
const char* UsageText();

// The state to start from: defaults, then the state file, then the options.
// Throws std::runtime_error on a bad state file.
BoxState BuildState(const Options& o);

}  // namespace boxsim
