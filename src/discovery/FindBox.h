#pragma once
// Finding a box by the serial number it reports: where it was last, else
// among the boxes that announce themselves. The tool's address follow, the
// wizard's follow choice and the spooler's backend all find a box this one
// way. An announcement that names another serial is passed over; the
// others are asked at once, several at a time, each question cut when the
// search ends, so a silent box never holds up one that answers. Blocks its
// caller for at most `listen` (the question to askFirst alone, without a
// serial, for the TCP link's bounds); carryOn keeps a window alive
// meanwhile. Shows nothing.
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>

#include "links/net/BoxSerial.h"

namespace discovery {

struct BoxSearch {
  // The serial number wanted. Empty: no search, only the question to the
  // box at askFirst (which serial it reports, if any).
  QString serial;
  // Asked first (where the box is expected): when it reports the serial it
  // is the one found, even when a box elsewhere answered sooner, and so it is
  // when it answers later, after announcing itself again. Empty: none.
  QString askFirst;
  // How long the whole search may take (with a serial only).
  std::chrono::milliseconds listen{0};
  // Called while listening, at least every 100 ms; false from it ends the search.
  std::function<bool()> carryOn;
  // How a box is asked for its serial; links::AskBoxSerial (bounded by the
  // search's end, cut when it ends) when not given. Called on the search's
  // own threads, several at once.
  std::function<links::SerialProbe(const QString&)> askSerial;
  // Asked at once beside askFirst, as if they had announced themselves
  // (where the box was found last).
  QStringList askAlso;
  // When not empty, a box at another address than askFirst is taken only
  // when it reports this hardware address (eth0) beside the serial; with
  // hardwareAddressNeeded, never without one.
  QString hardwareAddress;
  bool hardwareAddressNeeded = false;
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
  QString hardwareAddress;  // what the box found reported
  QString systemInfo;       // its get_system_info reply
  // Boxes elsewhere that reported the serial with another hardware address
  // than the one wanted, as "address hardware-address": passed over.
  QStringList passedOver;
};

BoxFound FindBox(const BoxSearch& search);

}  // namespace discovery
