/*
 * Builds the box's discovery datagrams and sends them periodically. AnnouncementPayload turns the
 * state into compact JSON, and AnnouncementDatagram frames it with the announcement magic, then
 * damages the frame as the chosen kind asks. Start opens a UDP socket bound to the box's address
 * and sends the first datagram at once; from then on, Send schedules itself on the event loop
 * every interval. state_ is a reference, so each datagram reflects the state as it is when sent.
 */
#include "Announcer.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Frame.h"
#include "Net.h"

namespace boxsim {

// Names the six altered kinds; any other text gives nullopt.
std::optional<AnnounceKind> ParseAnnounceKind(const std::string& text) {
  if (text == "short") return AnnounceKind::Short;
  if (text == "wrong-magic") return AnnounceKind::WrongMagic;
  if (text == "bad-size") return AnnounceKind::BadSize;
  if (text == "bad-crc") return AnnounceKind::BadCrc;
  if (text == "trailing") return AnnounceKind::Trailing;
  if (text == "empty") return AnnounceKind::Empty;
  return std::nullopt;
}

std::string AnnouncementPayload(const BoxState& s) {
  nlohmann::ordered_json printers = nlohmann::ordered_json::array();
  // Ports without device-id text are left out. With the default state, only usb0 and usb1 are
  // listed, so count is 2.
  for (const auto& u : s.usb)
    if (!u.info.empty()) printers.push_back({{"ieee1284", u.info}, {"port", u.port}});
  nlohmann::ordered_json doc;
  doc["name"] = s.name;
  // The serial as get_system_info gives it: a box names itself in each announcement.
  doc["mqtt"] = {{"dvsno", s.serial}};
  doc["count"] = printers.size();
  doc["printer"] = printers;
  // Compact output without ASCII escaping; invalid UTF-8 is replaced instead of making dump throw.
  return doc.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string AnnouncementDatagram(const BoxState& s, AnnounceKind kind) {
  const std::string payload = kind == AnnounceKind::Empty ? std::string() : AnnouncementPayload(s);
  std::string d = EncodeFrame(payload, kAnnounceMagic[0], kAnnounceMagic[1]);
  switch (kind) {
    case AnnounceKind::Valid:
    case AnnounceKind::Empty:
      break;
    case AnnounceKind::Short:
      // Keeps only the first six bytes of the frame.
      d.resize(6);
      break;
    case AnnounceKind::WrongMagic:  // the command frame's byte order
      // This assumes the magic occupies the frame's first two bytes, as the indexes here show.
      d[0] = static_cast<char>(kFrameMagic[0]);
      d[1] = static_cast<char>(kFrameMagic[1]);
      break;
    case AnnounceKind::BadSize:  // one byte more than the datagram holds
      // The header claims payload.size() + 1 bytes while only payload.size() bytes follow.
      d = EncodeHeader(
              {kAnnounceMagic[0], kAnnounceMagic[1], static_cast<uint16_t>(payload.size() + 1), ByteSum(payload)}) +
          payload;
      break;
    case AnnounceKind::BadCrc:
      d = EncodeHeader(
              {kAnnounceMagic[0], kAnnounceMagic[1], static_cast<uint16_t>(payload.size()), ByteSum(payload) + 1}) +
          payload;
      break;
    case AnnounceKind::Trailing:
      // Fourteen bytes follow a complete, valid frame.
      d += "trailing bytes";
      break;
  }
  return d;
}

Announcer::~Announcer() {
  if (fd_ >= 0) ::close(fd_);
}

bool Announcer::Start(const in_addr& from, const in_addr& to, uint16_t port, std::chrono::milliseconds interval,
                      AnnounceKind kind, std::string& err) {
  fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) {
    err = std::string("announce socket: ") + std::strerror(errno);
    return false;
  }
  // Only meaningful when a person asked for a broadcast address.
  const int one = 1;
  ::setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
  // Port 0 lets the kernel pick the source port; only the address matters to the listener.
  const sockaddr_in src = MakeAddress(from, 0);
  if (::bind(fd_, reinterpret_cast<const sockaddr*>(&src), sizeof src) != 0) {
    err = std::string("announce socket: cannot bind the box's address: ") + std::strerror(errno);
    // On failure fd_ stays open until the destructor closes it.
    return false;
  }
  to_ = MakeAddress(to, port);
  interval_ = interval;
  kind_ = kind;
  Send();
  return true;
}

void Announcer::Send() {
  const std::string d = AnnouncementDatagram(state_, kind_);
  if (::sendto(fd_, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&to_), sizeof to_) < 0) {
    // Nobody listening is normal; anything else is worth a line.
    if (errno != ECONNREFUSED) std::fprintf(stderr, "boxsim: announce: %s\n", std::strerror(errno));
  }
  // Rescheduled even after a failed send, so announcements keep going while nobody listens.
  loop_.After(interval_, [this] { Send(); });
}

}  // namespace boxsim
