#include "CliDiscover.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "discovery/AnnouncementWait.h"

namespace cli {
namespace {

// The text to print for one announcement; the name and printers when the
// payload reads as the boxes send it, else the payload itself.
std::string Describe(const discovery::AnnouncedBox& box) {
  if (!box.readable) return box.address + "\t(unreadable announcement) " + box.payload + "\n";
  std::string out = box.address + "\t" + box.name + "\n";
  for (const discovery::AnnouncedPrinter& p : box.printers)
    out += "\t" + std::to_string(p.port) + "\t" + p.ieee1284 + "\n";
  return out;
}

}  // namespace

int Discover(const std::vector<std::string>& args) {
  double seconds = 3;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--seconds" && i + 1 < args.size()) {
      char* end = nullptr;
      seconds = std::strtod(args[++i].c_str(), &end);
      if (*end != '\0' || !(seconds > 0) || seconds > 86400) {
        std::fprintf(stderr, "ruze3-cli: --seconds takes a number of seconds above 0\n");
        return 2;
      }
    } else {
      std::fprintf(stderr, "ruze3-cli: usage: ruze3-cli discover [--seconds N]\n");
      return 2;
    }
  }
  std::string error;
  const bool listened = discovery::ListenForBoxes(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::duration<double>(seconds)),
      [](const discovery::AnnouncedBox& box) {
        std::fputs(Describe(box).c_str(), stdout);
        std::fflush(stdout);
        return false;
      },
      &error);
  if (!listened) {
    std::fprintf(stderr, "ruze3-cli: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace cli
