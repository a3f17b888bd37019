#pragma once
// What ruze3 takes from its command line before a window or a display
// exists: --help and --version are answered at once (help2man writes the
// manual page from them; a package check runs them on machines without a
// display), and --connect ADDRESS names the box the window opens with.
#include <cstdio>
#include <optional>
#include <string>

namespace app {

struct CommandLineAnswer {
  // Set when the program ends here with this status: a text was asked for
  // (printed to out) or the command line was wrong (said on err).
  std::optional<int> exitStatus;
  // The box the window connects to over the network in place of asking
  // with the connection dialog; empty when not given.
  std::string connectAddress;
};

// Every argument it does not know is left to Qt (-platform, -style, ...),
// as before. --help and --version win over anything else given.
CommandLineAnswer ReadCommandLine(int argc, char **argv, std::FILE *out, std::FILE *err);

}  // namespace app
