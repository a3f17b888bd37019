#include "CommandLine.h"

#include <cstring>

namespace app {

namespace {

const char kUsage[] =
    "Usage: ruze3 [OPTION]\n"
    "Sets up print server boxes and their printers: finds the boxes on the local\n"
    "network, reaches one over the network, its USB port or an MQTT broker, shows\n"
    "and changes its settings, and makes printer queues for the printers on it.\n"
    "Without an option it opens its window, which needs a graphical display; Qt's\n"
    "own options (-platform NAME, -style NAME, ...) are taken as well.\n"
    "\n"
    "  -h, --help     print this help and exit\n"
    "      --version  print the version and exit\n"
    "\n"
    "The same operations from a shell: ruze3-cli --help.\n";

}  // namespace

std::optional<int> AnswerCommandLine(int argc, char **argv, std::FILE *out) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, out);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::fprintf(out, "ruze3 %s\n", RUZE_VERSION);
      return 0;
    }
  }
  return std::nullopt;
}

}  // namespace app
