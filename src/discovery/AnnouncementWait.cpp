#include "discovery/AnnouncementWait.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include "platform/UdpSocket.h"
#include "protocol/DiscoveryDatagram.h"
#include "util/JsonRead.h"

namespace discovery {

using Clock = std::chrono::steady_clock;

bool ListenForBoxes(std::chrono::milliseconds time, const std::function<bool(const AnnouncedBox&)>& seen,
                    std::string* error, const std::function<bool()>& carryOn, Heard which) {
  platform::UdpSocket socket;
  if (const int err = socket.Bind(platform::UdpSocket::Family::IPv4, ComPacket::kDiscoveryPort); err != 0) {
    if (error) *error = std::string("cannot listen on UDP port 5001: ") + std::strerror(err);
    return false;
  }
  std::set<std::string> heard;
  const auto deadline = Clock::now() + time;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    if (carryOn && !carryOn()) break;
    pollfd p{socket.Fd(), POLLIN, 0};
    if (::poll(&p, 1, int(carryOn ? std::min<long long>(left, 100) : left)) <= 0) continue;
    char buf[8192];
    size_t n = 0;
    QString sender;
    if (socket.Receive(buf, sizeof buf, n, sender) != platform::UdpSocket::Recv::Got) continue;
    const auto payload = ComPacket::DecodeAnnouncement(reinterpret_cast<const uint8_t*>(buf), n);
    const std::string address = sender.toStdString();
    if (!payload) continue;
    if (which == Heard::FirstPerAddress && !heard.insert(address).second) continue;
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
  return true;
}

}  // namespace discovery
