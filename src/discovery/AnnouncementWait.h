#pragma once
// Waiting for the boxes' announcements on UDP port 5001 without an event
// loop, for the command-line programs (ruze3-cli discover, the spooler's
// backend). The port is shared (SO_REUSEADDR): a tool listening at the same
// time and these programs do not lock each other out.
#include <QByteArray>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "protocol/AnnouncementReader.h"

namespace discovery {

struct AnnouncedBox {
  std::string address;
  QByteArray payload;                   // the announcement as it came
  protocol::BoxAnnouncement announced;  // what it says
};

// Which announcements reach the caller: the first of each address (a list
// of boxes), or every one (a box that did not answer when asked after one
// announcement is asked again after its next).
enum class Heard { FirstPerAddress, Every };

// Calls seen for announcements (valid frames only) until it returns true or
// the time is up. False (with error) when the port cannot be listened on.
// carryOn, when given, is called at least every 100 ms while nothing
// arrives (a window keeps painting there), and at once whenever wakeFd
// (when not -1) is readable; false from it ends the wait. It must make
// wakeFd unreadable again (read its count).
bool ListenForBoxes(std::chrono::milliseconds time, const std::function<bool(const AnnouncedBox&)>& seen,
                    std::string* error, const std::function<bool()>& carryOn = {}, Heard heard = Heard::FirstPerAddress,
                    int wakeFd = -1);

}  // namespace discovery
