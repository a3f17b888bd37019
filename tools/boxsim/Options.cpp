/*
 * Turns boxsim's argv into Options and then, through BuildState, into the box's starting state.
 * ParseOptions walks the arguments once, splits "--opt=value", checks each value as it arrives and
 * stops at the first problem, leaving its text in err. Options given again overwrite earlier ones,
 * except printers, replies and misbehaviours, which accumulate. Checks between options run after
 * the loop, since they need the final box count. BuildState applies the defaults, then the state
 * file, then the command-line overrides.
 */
#include "Options.h"

#include <charconv>

namespace boxsim {

const char* UsageText() {
  return R"(Usage: boxsim [OPTIONS]
A simulated print server box for the ruze3 tool.

Box state:
  --state FILE              load the state from a JSON file (members as in the
                            replies: name, software, serial, runtime, recvtimeout,
                            reboot, mDNS, printmode, heartbeat, eth0, eth1 (null:
                            none), wlan (null: none), 4g, usb0..usb3 {info,port,path},
                            networks [{name|ssid(hex), mac, signal}], replies {cmd: doc})
  --name NAME  --serial SN  --software VER
  --no-eth1  --no-wlan
  --printer N:IEEE1284[:PORT]  printer on USB port N (0..3); the first one given
                            removes the default printers (repeatable)
  --reply CMD=TEXT          answer CMD with TEXT verbatim (the command still acts)

Links:
  --address A               command port 5000 and printer ports on A (default 127.0.0.2)
  --boxes N                 stand for N boxes (default 1) on the addresses counting up
                            from A; names and serials get "-001", "-002", ...; with
                            --broker each box is also on its own serial's topics (not
                            with --usb-symlink or --jobs-dir)
  --usb-symlink PATH        serve the USB side on a raw pseudo-terminal; PATH links to it
  --broker HOST[:PORT]      serve over MQTT through HOST (topics SERIAL, SERIAL@return)
  --broker-port P           (default 61613)
  --broker-user U  --broker-password PW  (defaults: the tool's own credentials)
  --jobs-dir DIR            keep each print job as DIR/job-NNNN.prn

Discovery:
  --announce-to ADDR[:PORT]|off   where announcements go (default 127.0.0.1:5001)
  --announce-interval MS    (default 1000)
  --announce-malformed KIND short | wrong-magic | bad-size | bad-crc; also the odd
                            but valid: trailing (bytes after the payload), empty

Misbehaviour (repeatable, combined):
  --misbehave MODE          silent | late:MS | split:N1,N2,... | split-delay:MS
                            (pause between chunks and before a second reply,
                            default 300) | wrong-magic | wrong-crc | close |
                            oversize:N | bad-json | zero-in-payload | short-frame | twice
  --misbehave-only CMD      only for this command
  --misbehave-times N       only for the first N matching requests
  --printer-stall BYTES:MS  a printer port stops reading for MS ms after BYTES
                            bytes of each job (paper out)
  --printer-reset BYTES     a printer port resets the connection after BYTES
                            bytes of each job and drops it
  --misbehave-boxes LIST=MODE  only boxes LIST (numbers from 1: 3,7-9) take MODE, as
                            --misbehave takes it; repeatable. MODE refuse: answer every
                            request with {"ret":-1} and change nothing

  --log FILE                each request payload as received, one per line
  --exit-with-parent        end when the process that started it ends (tests)
  --help

Prints "boxsim ready" once everything serves; SIGTERM or SIGINT end it.
)";
}

namespace {

// Only the whole string is accepted: "12" parses, "12x" fails the end check, "" fails, and "70000"
// fails a 1..65535 range.
bool ParseInt(const std::string& s, int& out, int min, int max) {
  int v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || v < min || v > max) return false;
  out = v;
  return true;
}

bool AllDigits(const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; }

bool ParsePrinter(const std::string& text, PrinterOption& p) {
  const auto colon = text.find(':');
  // The first field must be a USB port 0..3; "4:..." or text without a colon fails.
  if (colon == std::string::npos || !ParseInt(text.substr(0, colon), p.usb, 0, 3)) return false;
  p.info = text.substr(colon + 1);
  // Device ids contain colons themselves; a trailing all-digit field is the port.
  const auto last = p.info.rfind(':');
  // Example: "2:MFG:X;CMD:Y;:9100" gives usb 2, port "9100" and info "MFG:X;CMD:Y;". A trailing
  // "0" is all digits but out of range, so the whole option fails, while a non-numeric tail stays
  // part of info.
  if (last != std::string::npos && AllDigits(p.info.substr(last + 1))) {
    int port = 0;
    if (!ParseInt(p.info.substr(last + 1), port, 1, 65535)) return false;
    p.port = std::to_string(port);
    p.info.resize(last);
  }
  return true;
}

}  // namespace

ParseResult ParseOptions(int argc, char** argv, Options& o, std::string& err) {
  for (int i = 1; i < argc; ++i) {
    std::string opt = argv[i];
    std::optional<std::string> inlineValue;
    // Only long options split on the first '='; the value keeps any later '=' signs, which --reply
    // relies on.
    if (opt.rfind("--", 0) == 0) {
      if (const auto eq = opt.find('='); eq != std::string::npos) {
        inlineValue = opt.substr(eq + 1);
        opt.resize(eq);
      }
    }
    // This takes the inline value, or else consumes the next argument and advances i so the loop
    // skips it.
    auto value = [&](std::string& v) {
      if (inlineValue) {
        v = *inlineValue;
        return true;
      }
      if (i + 1 >= argc) {
        err = opt + " needs a value";
        return false;
      }
      v = argv[++i];
      return true;
    };
    // Flags reject "--flag=x" instead of ignoring the value.
    auto flag = [&](bool& f) {
      if (inlineValue) {
        err = opt + " takes no value";
        return false;
      }
      f = true;
      return true;
    };
    std::string v;
    // Help returns before any later argument is checked, so bad options after it go unreported.
    if (opt == "--help" || opt == "-h") return ParseResult::Help;
    if (opt == "--no-eth1") {
      if (!flag(o.noEth1)) return ParseResult::Error;
      continue;
    }
    if (opt == "--no-wlan") {
      if (!flag(o.noWlan)) return ParseResult::Error;
      continue;
    }
    if (opt == "--exit-with-parent") {
      if (!flag(o.exitWithParent)) return ParseResult::Error;
      continue;
    }
    static const char* const kWithValue[] = {"--address",
                                             "--state",
                                             "--name",
                                             "--serial",
                                             "--software",
                                             "--log",
                                             "--usb-symlink",
                                             "--jobs-dir",
                                             "--broker",
                                             "--broker-user",
                                             "--broker-password",
                                             "--broker-port",
                                             "--misbehave",
                                             "--misbehave-only",
                                             "--misbehave-times",
                                             "--misbehave-boxes",
                                             "--boxes",
                                             "--printer",
                                             "--reply",
                                             "--announce-to",
                                             "--announce-interval",
                                             "--announce-malformed",
                                             "--printer-stall",
                                             "--printer-reset"};
    bool known = false;
    for (const char* k : kWithValue) known = known || opt == k;
    // A name outside the list is reported as an unknown option if it starts with "--", and
    // otherwise as a stray positional argument.
    if (!known) {
      err = (opt.rfind("--", 0) == 0 ? "unknown option: " : "unexpected argument: ") + opt;
      return ParseResult::Error;
    }
    if (!value(v)) return ParseResult::Error;
    if (opt == "--address")
      o.address = v;
    else if (opt == "--state")
      o.stateFile = v;
    else if (opt == "--name")
      o.name = v;
    else if (opt == "--serial")
      o.serial = v;
    else if (opt == "--software")
      o.software = v;
    else if (opt == "--log")
      o.logFile = v;
    else if (opt == "--usb-symlink")
      o.usbSymlink = v;
    else if (opt == "--jobs-dir")
      o.jobsDir = v;
    else if (opt == "--broker") {
      o.broker = v;
      // rfind makes only the text after the last colon the port: "broker:1883" sets both host and
      // brokerPort, while "broker:" and ":1883" are rejected. Between this and --broker-port, the
      // last one given wins.
      if (const auto colon = v.rfind(':'); colon != std::string::npos) {
        o.broker = v.substr(0, colon);
        if (o.broker.empty() || !ParseInt(v.substr(colon + 1), o.brokerPort, 1, 65535)) {
          err = "--broker needs HOST or HOST:PORT: " + v;
          return ParseResult::Error;
        }
      }
    } else if (opt == "--broker-user")
      o.brokerUser = v;
    else if (opt == "--broker-password")
      o.brokerPassword = v;
    else if (opt == "--misbehave-only")
      o.misbehaviour.onlyCmd = v;
    else if (opt == "--printer") {
      PrinterOption p;
      if (!ParsePrinter(v, p)) {
        err = "--printer needs N:IEEE1284[:PORT] with N 0..3: " + v;
        return ParseResult::Error;
      }
      o.printers.push_back(p);
    } else if (opt == "--reply") {
      const auto eq = v.find('=');
      // eq == 0 rejects an empty command, while an empty TEXT ("CMD=") is allowed.
      if (eq == std::string::npos || eq == 0) {
        err = "--reply needs CMD=TEXT: " + v;
        return ParseResult::Error;
      }
      o.replies.emplace_back(v.substr(0, eq), v.substr(eq + 1));
    } else if (opt == "--broker-port") {
      if (!ParseInt(v, o.brokerPort, 1, 65535)) {
        err = "--broker-port needs a port number: " + v;
        return ParseResult::Error;
      }
    } else if (opt == "--announce-to") {
      o.announceTo = v;
      // Unlike --broker, this splits at the first colon; "off" has no colon and is kept as the
      // address text.
      if (const auto colon = v.find(':'); colon != std::string::npos) {
        o.announceTo = v.substr(0, colon);
        if (!ParseInt(v.substr(colon + 1), o.announcePort, 1, 65535)) {
          err = "--announce-to needs ADDR[:PORT] or off: " + v;
          return ParseResult::Error;
        }
      }
    } else if (opt == "--announce-interval") {
      if (!ParseInt(v, o.announceIntervalMs, 10, 3600000)) {
        err = "--announce-interval needs milliseconds (10 or more): " + v;
        return ParseResult::Error;
      }
    } else if (opt == "--announce-malformed") {
      const auto kind = ParseAnnounceKind(v);
      if (!kind) {
        err = "--announce-malformed: unknown kind " + v;
        return ParseResult::Error;
      }
      o.announceKind = *kind;
    } else if (opt == "--misbehave") {
      // Add returns an error text for a bad mode; valid modes accumulate across repeats.
      if (auto e = o.misbehaviour.Add(v)) {
        err = *e;
        return ParseResult::Error;
      }
    } else if (opt == "--printer-stall") {
      const auto colon = v.find(':');
      int bytes = 0;
      if (colon == std::string::npos || !ParseInt(v.substr(0, colon), bytes, 1, 1 << 30) ||
          !ParseInt(v.substr(colon + 1), o.portMisbehaviour.stallMs, 1, 3600000)) {
        err = "--printer-stall needs BYTES:MS: " + v;
        return ParseResult::Error;
      }
      o.portMisbehaviour.stallAfter = static_cast<std::size_t>(bytes);
    } else if (opt == "--printer-reset") {
      int bytes = 0;
      if (!ParseInt(v, bytes, 1, 1 << 30)) {
        err = "--printer-reset needs a byte count: " + v;
        return ParseResult::Error;
      }
      o.portMisbehaviour.resetAfter = static_cast<std::size_t>(bytes);
    } else if (opt == "--boxes") {
      if (!ParseInt(v, o.boxes, 1, 4096)) {
        err = "--boxes needs a count from 1 to 4096: " + v;
        return ParseResult::Error;
      }
    } else if (opt == "--misbehave-boxes") {
      const auto eq = v.find('=');
      if (eq == std::string::npos || eq == 0 || eq + 1 == v.size()) {
        err = "--misbehave-boxes needs LIST=MODE: " + v;
        return ParseResult::Error;
      }
      // The mode is checked against a throwaway Misbehaviour so a bad MODE fails here. LIST and
      // MODE are kept as text and applied per box later.
      Misbehaviour check;
      if (auto e = check.Add(v.substr(eq + 1))) {
        err = *e;
        return ParseResult::Error;
      }
      o.boxMisbehaviours.push_back({v.substr(0, eq), v.substr(eq + 1)});
    } else if (opt == "--misbehave-times") {
      // Zero is accepted as a count.
      if (!ParseInt(v, o.misbehaviour.times, 0, 1 << 30)) {
        err = "--misbehave-times needs a count: " + v;
        return ParseResult::Error;
      }
    }
  }
  // This runs after the loop because --boxes may come after the option it conflicts with.
  if (o.boxes > 1 && (!o.usbSymlink.empty() || !o.jobsDir.empty())) {
    err = "--boxes: many boxes serve commands, announcements and MQTT only (not with --usb-symlink or --jobs-dir)";
    return ParseResult::Error;
  }
  std::vector<Misbehaviour> perBox;
  // This runs only to check the per-box lists against the final box count; perBox itself is
  // discarded.
  if (auto e = MisbehaviourPerBox(o.misbehaviour, o.boxMisbehaviours, o.boxes, perBox)) {
    err = *e;
    return ParseResult::Error;
  }
  return ParseResult::Run;
}

BoxState BuildState(const Options& o) {
  BoxState s = BoxState::Default();
  // Order matters: the file overrides the defaults, and each option below overrides the file.
  if (!o.stateFile.empty()) s.LoadFile(o.stateFile);
  if (o.name) s.name = *o.name;
  if (o.serial) s.serial = *o.serial;
  if (o.software) s.software = *o.software;
  if (o.noEth1) s.eth1.reset();
  if (o.noWlan) s.wlan.reset();
  // Any --printer clears every port's info first, so only the given printers remain; the port
  // numbers of cleared slots stay as they were.
  if (!o.printers.empty())
    for (auto& u : s.usb) u.info.clear();
  for (const auto& p : o.printers) {
    s.usb[p.usb].info = p.info;
    // ParsePrinter limits p.usb to 0..3, and the port is overwritten only when one was given.
    if (p.port) s.usb[p.usb].port = *p.port;
  }
  // A later --reply for the same command overwrites an earlier one, and any reply from the state
  // file.
  for (const auto& [cmd, text] : o.replies) s.replies[cmd] = text;
  return s;
}

}  // namespace boxsim
