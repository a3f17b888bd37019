#pragma once
// Finding a box by the serial number it reports: where it was last, else
// among the boxes that announce themselves. The tool's address follow, the
// wizard's follow choice and the spooler's backend all find a box this one
// way. Blocks its caller (each question is bounded by the TCP link's own
// limits); carryOn keeps a window alive meanwhile. Shows nothing.
#include <QString>
#include <chrono>
#include <functional>

#include "links/net/BoxSerial.h"

namespace discovery {

struct BoxSearch {
  // The serial number wanted. Empty: no search, only the question to the
  // box at askFirst (which serial it reports, if any).
  QString serial;
  // Asked before any announcement is awaited (where the box was last); empty: none.
  QString askFirst;
  // How long to listen for announcements after that (with a serial only).
  std::chrono::milliseconds listen{0};
  // Called while listening, at least every 100 ms; false from it ends the search.
  std::function<bool()> carryOn;
  // How a box is asked for its serial; links::AskBoxSerial when not given.
  std::function<links::SerialProbe(const QString&)> askSerial;
};

struct BoxFound {
  enum class Outcome {
    Found,         // the box at address reported serial (the one wanted, when one was)
    NoSerial,      // without a serial wanted: the box at askFirst answered without one
    NoAnswer,      // the box at address did not answer: askFirst without a serial wanted,
                   // else a box that announced itself and never answered (the latest such)
    NotAnnounced,  // no box with the serial announced itself in the time
    CannotListen,  // the discovery port could not be listened on (error says why)
  };
  Outcome outcome = Outcome::NotAnnounced;
  QString address;
  QString serial;
  QString error;
};

BoxFound FindBox(const BoxSearch& search);

}  // namespace discovery
