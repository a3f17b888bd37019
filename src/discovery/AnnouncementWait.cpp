/*
 * Listens on the discovery port in a plain poll loop, decodes each datagram, and hands valid
 * announcements to the caller. The loop ends when seen returns true, the time runs out or carryOn
 * returns false. A set of heard senders filters out repeats when only the first announcement per
 * address is wanted.
 */
#include "discovery/AnnouncementWait.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "platform/SocketApi.h"
#include "platform/UdpSocket.h"
#include "protocol/DiscoveryDatagram.h"

namespace discovery {

using Clock = std::chrono::steady_clock;

namespace {
// How many senders are remembered as heard: made-up senders must not grow
// the set without bound. Past it, a box may be reported twice.
constexpr std::size_t kRemembered = 4096;
}  // namespace

bool ListenForBoxes(std::chrono::milliseconds time, const std::function<bool(const AnnouncedBox &)> &seen,
                    std::string *error, const std::function<bool()> &carryOn, Heard which, int wakeFd) {
  platform::UdpSocket socket;
  if (const int err = socket.Bind(platform::UdpSocket::Family::IPv4, protocol::kDiscoveryPort); err != 0) {
    if (error) *error = "cannot listen on UDP port 5001: " + platform::sock::ErrorText(err).toStdString();
    return false;
  }
  std::unordered_set<std::string> heard;
  const auto deadline = Clock::now() + time;
  for (;;) {
    // Recomputed on each pass, so the whole wait never exceeds time, however many datagrams
    // arrive.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    if (carryOn && !carryOn()) break;
    platform::sock::PollFd p[2] = {{socket.Fd(), POLLIN, 0}, {wakeFd, POLLIN, 0}};
    // wakeFd is watched only when carryOn exists to drain it; otherwise a readable wakeFd would
    // make poll return at once on every pass.
    const size_t watched = wakeFd >= 0 && carryOn ? 2 : 1;
    // With carryOn, each poll sleeps at most 100 ms: with 350 ms left it waits 100, 100, 100, then
    // 50. A timeout or an error loops back to the deadline check.
    if (platform::sock::Poll(p, watched, int(carryOn ? std::min<long long>(left, 100) : left)) <= 0) continue;
    if (watched == 2 && p[1].revents != 0 && !carryOn()) break;
    if (p[0].revents == 0) continue;
    char buf[8192];
    size_t n = 0;
    QString sender;
    // A receive that fails, finds nothing or is too large is skipped, not treated as fatal.
    if (socket.Receive(buf, sizeof buf, n, sender) != platform::UdpSocket::Recv::Got) continue;
    const auto payload = protocol::DecodeAnnouncement(reinterpret_cast<const uint8_t *>(buf), n);
    const std::string address = sender.toStdString();
    if (!payload) continue;
    if (which == Heard::FirstPerAddress) {
      if (heard.count(address)) continue;
      // Once the set is full, new senders are still passed on but are no longer remembered.
      if (heard.size() < kRemembered) heard.insert(address);
    }
    const AnnouncedBox box{address, *payload, protocol::ReadAnnouncement(*payload)};
    if (seen(box)) break;
  }
  return true;
}

}  // namespace discovery
