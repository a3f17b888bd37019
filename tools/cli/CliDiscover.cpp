#include "CliDiscover.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <set>
#include <string_view>

#include "protocol/DiscoveryDatagram.h"
#include "util/JsonRead.h"

namespace cli {
namespace {

using Clock = std::chrono::steady_clock;

// The text to print for one announcement; the name and printers when the
// payload reads as the boxes send it, else the payload itself.
std::string Describe(const std::string& address, const QByteArray& payload) {
  std::string out = address + "\t";
  try {
    const Json::JNode doc = Json::JNode::Parse(std::string_view(payload.constData(), size_t(payload.size())));
    if (!doc.IsObject()) throw Json::JsonError(QStringLiteral("not an object"));
    out += doc.Text("name").toStdString() + "\n";
    const Json::JNode printers = doc.Field("printer").AsList();
    int count = printers ? printers.Count() : 0;
    if (const Json::JNode c = doc.Field("count"); c) count = std::min(count, c.Value().ToInt());
    for (int i = 0; i < count; ++i) {
      const Json::JNode p = printers.Child(i);
      out += "\t" + p.Text("port").toStdString() + "\t" + p.Text("ieee1284").toStdString() + "\n";
    }
  } catch (const std::exception&) {
    out = address + "\t(unreadable announcement) " + payload.toStdString() + "\n";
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

  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in any{};
  any.sin_family = AF_INET;
  any.sin_port = htons(ComPacket::kDiscoveryPort);
  any.sin_addr.s_addr = htonl(INADDR_ANY);  // a socket bound to one address hears no broadcasts
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) {
    std::fprintf(stderr, "ruze3-cli: cannot listen on UDP port %u: %s\n", unsigned(ComPacket::kDiscoveryPort),
                 std::strerror(errno));
    if (fd >= 0) ::close(fd);
    return 1;
  }

  std::set<std::string> seen;
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, int(left)) <= 0) continue;
    uint8_t buf[8192];
    sockaddr_in from{};
    socklen_t fromLen = sizeof from;
    const ssize_t n = ::recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
    if (n < 0) continue;
    const auto payload = ComPacket::DecodeAnnouncement(buf, size_t(n));
    char address[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &from.sin_addr, address, sizeof address);
    if (!payload || !seen.insert(address).second) continue;
    std::fputs(Describe(address, *payload).c_str(), stdout);
    std::fflush(stdout);
  }
  ::close(fd);
  return 0;
}

}  // namespace cli
