/*
 * Reads the command line in two passes. The first looks at every argument for --help, -h or
 * --version; any of them, wherever it stands, prints its text to out and ends with status 0. The
 * second takes --connect, as "--connect ADDRESS" or "--connect=ADDRESS", at most once, and keeps
 * the address only if it reads as IPv4. Each other argument is passed over and left to Qt. A wrong
 * command line is said on err and answered with exit status 2 and no address.
 */
#include "CommandLine.h"

#include <QString>
#include <cstring>

#include "util/Ipv4Text.h"

namespace app {

namespace {

const char kUsage[] =
    "Usage: ruze3 [OPTION]\n"
    "Sets up print server boxes and their printers: finds the boxes on the local\n"
    "network, reaches one over the network, its USB port or an MQTT broker, shows\n"
    "and changes its settings, and makes printer queues for the printers on it.\n"
    "Without an option it opens its window, which needs a graphical display, and\n"
    "asks how to reach the box; Qt's own options (-platform NAME, -style NAME, ...)\n"
    "are taken as well.\n"
    "\n"
    "      --connect ADDRESS  open the window connected over the network to the box\n"
    "                         at ADDRESS (an IPv4 address such as 192.168.1.20),\n"
    "                         without asking how to reach it\n"
    "  -h, --help             print this help and exit\n"
    "      --version          print the version and exit\n"
    "\n"
    "Exit status 2: the command line is wrong (said on standard error).\n"
    "\n"
    "The same operations from a shell: ruze3-cli --help.\n";

constexpr int kExitUsage = 2;

const char kConnect[] = "--connect";

CommandLineAnswer UsageError(std::FILE *err, const std::string &why) {
  std::fprintf(err, "ruze3: %s\nTry 'ruze3 --help'.\n", why.c_str());
  // Exit status 2 and an empty address: the caller ends the program.
  return {kExitUsage, {}};
}

}  // namespace

CommandLineAnswer ReadCommandLine(int argc, char **argv, std::FILE *out, std::FILE *err) {
  // A pass of its own, so "--connect bad --help" prints the help rather than an error about the
  // address.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, out);
      return {0, {}};
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      // The version is the RUZE_VERSION the program is built with.
      std::fprintf(out, "ruze3 %s\n", RUZE_VERSION);
      return {0, {}};
    }
  }
  CommandLineAnswer answer;
  bool given = false;
  for (int i = 1; i < argc; ++i) {
    std::string address;
    const size_t n = std::strlen(kConnect);
    if (std::strcmp(argv[i], kConnect) == 0) {
      // "--connect" as the last argument has nothing after it to take.
      if (i + 1 >= argc) return UsageError(err, "--connect needs the box's address");
      // The next argument is taken whatever it looks like: "--connect -style" takes "-style" as
      // the address, and it then fails the IPv4 check.
      address = argv[++i];
    } else if (std::strncmp(argv[i], kConnect, n) == 0 && argv[i][n] == '=') {
      address = argv[i] + n + 1;
    } else {
      continue;
    }
    // A second --connect is refused in either form, even with the same address.
    if (given) return UsageError(err, "--connect is given twice");
    given = true;
    // The box is reached by its IPv4 address, as the connection dialog's
    // list offers it; a name or a typo would only fail later, in the window.
    if (!util::IsLegalIP(QString::fromLocal8Bit(address.c_str())))
      return UsageError(err, "--connect: '" + address + "' is not an IPv4 address");
    answer.connectAddress = address;
  }
  // No exit status set: the caller goes on to open the window, with the address or with none.
  return answer;
}

}  // namespace app
