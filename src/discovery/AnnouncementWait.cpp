#include "discovery/AnnouncementWait.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include "protocol/DiscoveryDatagram.h"
#include "util/JsonRead.h"

namespace discovery {

using Clock = std::chrono::steady_clock;

bool ListenForBoxes(std::chrono::milliseconds time, const std::function<bool(const AnnouncedBox&)>& seen,
                    std::string* error, const std::function<bool()>& carryOn) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  sockaddr_in any{};
  any.sin_family = AF_INET;
  any.sin_port = htons(ComPacket::kDiscoveryPort);
  any.sin_addr.s_addr = htonl(INADDR_ANY);  // a socket bound to one address hears no broadcasts
  if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
      ::bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) {
    if (error) *error = std::string("cannot listen on UDP port 5001: ") + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return false;
  }
  std::set<std::string> heard;
  const auto deadline = Clock::now() + time;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    if (carryOn && !carryOn()) break;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, int(carryOn ? std::min<long long>(left, 100) : left)) <= 0) continue;
    uint8_t buf[8192];
    sockaddr_in from{};
    socklen_t fromLen = sizeof from;
    const ssize_t n = ::recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
    if (n < 0) continue;
    const auto payload = ComPacket::DecodeAnnouncement(buf, size_t(n));
    char address[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &from.sin_addr, address, sizeof address);
    if (!payload || !heard.insert(address).second) continue;
    AnnouncedBox box;
    box.address = address;
    box.payload = std::string(payload->constData(), size_t(payload->size()));
    try {
      const Json::JNode doc = Json::JNode::Parse(box.payload);
      if (!doc.IsObject()) throw Json::JsonError(QStringLiteral("not an object"));
      box.name = doc.Text("name").toStdString();
      const Json::JNode printers = doc.Field("printer").AsList();
      int count = printers ? printers.Count() : 0;
      if (const Json::JNode c = doc.Field("count"); c) count = std::min(count, c.Value().ToInt());
      for (int i = 0; i < count; ++i) {
        const Json::JNode printer = printers.Child(i);
        bool ok = false;
        const uint port = printer.Text("port").toUInt(&ok);
        if (ok && port > 0 && port <= 65535) box.printers.push_back({uint16_t(port), printer.Text("ieee1284").toStdString()});
      }
      box.readable = true;
    } catch (const std::exception&) {
      box.printers.clear();  // a valid frame whose text is not what boxes send
    }
    if (seen(box)) break;
  }
  ::close(fd);
  return true;
}

}  // namespace discovery
