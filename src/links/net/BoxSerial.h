#pragma once
// The serial number a box reports (get_system_info: mqtt.dvsno), asked over
// its own TCP connection: the box's name for itself, the same whatever
// address DHCP gives it.
#include <QString>

#include "platform/Cancellation.h"

namespace links {

struct SerialProbe {
  enum class Outcome {
    NoAnswer,  // nothing at the address answered as a box (every step bounded by the TCP link's limits)
    NoSerial,  // a box answered, without a serial number in its reply
    Serial,    // a box answered with its serial number
  };
  Outcome outcome = Outcome::NoAnswer;
  QString serial;  // Outcome::Serial only, never empty then

  bool Answered() const { return outcome != Outcome::NoAnswer; }
};

// Asks the box at host for its serial number. Nothing is shown to the user
// whatever happens. Blocks the calling thread for at most the TCP link's
// bounds (about 13 s), or until cancel (then NoAnswer).
SerialProbe AskBoxSerial(const QString& host, const platform::Cancellation& cancel = platform::Cancellation::Never());

}  // namespace links
