#pragma once
// Where a box went after its addresses were changed and it restarted: the
// tool knows it by the serial number it reports, and hears it announce
// itself wherever DHCP or the new settings put it.
#include <QString>
#include <chrono>
#include <functional>

namespace settings {

struct BoxWhereabouts {
  enum class Where { NotSeen, SameAddress, NewAddress };
  Where where = Where::NotSeen;
  QString address;  // where it announced itself (SameAddress, NewAddress)
};

// Listens for announcements for at most time; the first announcing box
// that reports serial tells where it is. carryOn is called while waiting
// (at least every 100 ms); false from it ends the wait as NotSeen.
BoxWhereabouts WatchForBox(const QString& serial, const QString& oldAddress, std::chrono::milliseconds time,
                           const std::function<bool()>& carryOn = {});

// What the user is told when the box did not come back within the time.
QString BoxNotSeenText(const QString& oldAddress, int seconds);

}  // namespace settings
