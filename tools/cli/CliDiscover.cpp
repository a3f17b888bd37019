#include "CliDiscover.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "discovery/AnnouncementWait.h"

namespace cli {
namespace {

// The text to print for one announcement: the name and printers when the
// payload reads as the boxes send it (a JSON object with a name), else the
// payload itself. Texts are printed as the box sent their bytes.
std::string Describe(const discovery::AnnouncedBox& box) {
  const protocol::BoxAnnouncement& a = box.announced;
  if (!a.name) return box.address + "\t(unreadable announcement) " + box.payload.toStdString() + "\n";
  std::string out = box.address + "\t" + protocol::SentBytes(*a.name).toStdString() + "\n";
  for (const protocol::AnnouncedPrinter& p : a.printers) {
    // Appended piece by piece: GCC 12 warns (wrongly) about the overlap of
    // a chain of std::string sums starting with a literal.
    if (const std::optional<uint16_t> port = p.PortNumber()) {
      out += '\t';
      out += std::to_string(*port);
      out += '\t';
      out += protocol::SentBytes(p.ieee1284).toStdString();
      out += '\n';
    }
  }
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
