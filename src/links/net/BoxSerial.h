#pragma once
// The serial number a box reports (get_system_info: mqtt.dvsno), asked over
// its own TCP connection: the box's name for itself, the same whatever
// address DHCP gives it. Its first Ethernet port's hardware address comes
// with it, for those who want more than a serial before they trust a box.
#include <QString>
#include <chrono>

#include "platform/Cancellation.h"

namespace links {

struct SerialProbe {
  enum class Outcome {
    NoAnswer,  // nothing at the address answered as a box (every step bounded by the TCP link's limits)
    NoSerial,  // a box answered, without a serial number in its reply
    Serial,    // a box answered with its serial number
  };
  Outcome outcome = Outcome::NoAnswer;
  QString serial;           // Outcome::Serial only, never empty then
  QString hardwareAddress;  // eth0.mac as the box reports it, upper case; empty when not given
  QString systemInfo;       // the whole get_system_info reply, when a box answered

  bool Answered() const { return outcome != Outcome::NoAnswer; }
};

// What may end a question before the TCP link's own bounds do.
struct SerialAsk {
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
  const platform::Cancellation* cancel = nullptr;  // cancelled: the question ends at once, unanswered
};

// Asks the box at host for its serial number. Nothing is shown to the user
// whatever happens. Blocks the calling thread for at most the TCP link's
// bounds (about 13 s), less when bounds says so.
SerialProbe AskBoxSerial(const QString& host, const SerialAsk& bounds = {});

}  // namespace links
