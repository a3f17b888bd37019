#pragma once
// Discovery: datagrams to UDP port 5001, sent from the box's own address so
// that the tool lists the box under that address.
#include <netinet/in.h>

#include <chrono>
#include <optional>
#include <string>

#include "BoxState.h"
#include "EventLoop.h"

namespace boxsim {

// Datagrams for tests of the listener's drop rules, and two odd but valid ones.
enum class AnnounceKind { Valid, Short, WrongMagic, BadSize, BadCrc, Trailing, Empty };
std::optional<AnnounceKind> ParseAnnounceKind(const std::string& text);

std::string AnnouncementPayload(const BoxState& s);
std::string AnnouncementDatagram(const BoxState& s, AnnounceKind kind);

class Announcer {
 public:
  Announcer(EventLoop& loop, const BoxState& state) : loop_(loop), state_(state) {}
  ~Announcer();
  Announcer(const Announcer&) = delete;
  Announcer& operator=(const Announcer&) = delete;

  bool Start(const in_addr& from, const in_addr& to, uint16_t port, std::chrono::milliseconds interval,
             AnnounceKind kind, std::string& err);

 private:
  void Send();

  EventLoop& loop_;
  const BoxState& state_;
  int fd_ = -1;
  sockaddr_in to_{};
  std::chrono::milliseconds interval_{1000};
  AnnounceKind kind_ = AnnounceKind::Valid;
};

}  // namespace boxsim
