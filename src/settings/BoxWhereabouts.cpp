/*
 * Finds a box again after it restarts by listening to announcements and asking each announcer for
 * its serial until one matches the serial expected. The listening callback fills the result and
 * ends the wait on a match; a timeout or a false from carryOn leaves the result at NotSeen, and
 * BoxNotSeenText words that case for the user.
 */
#include "settings/BoxWhereabouts.h"

#include <QCoreApplication>
#include <set>

#include "discovery/AnnouncementWait.h"
#include "links/net/BoxSerial.h"

namespace settings {

namespace {

// The context this file's texts are translated in.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(BoxWhereabouts)
};

}  // namespace

BoxWhereabouts WatchForBox(const QString& serial, const QString& oldAddress, std::chrono::milliseconds time,
                           const std::function<bool()>& carryOn) {
  BoxWhereabouts found;
  // Kept for this wait only, so a box known to be another is not asked again at each announcement
  // it makes.
  std::set<std::string> others;  // boxes that reported another serial
  discovery::ListenForBoxes(
      time,
      [&](const discovery::AnnouncedBox& box) {
        if (others.count(box.address)) return false;
        const QString address = QString::fromStdString(box.address);
        // A box still starting may not answer yet: it is asked again at its
        // next announcement.
        const std::optional<QString> reported = links::AskBoxSerial(address);
        if (!reported) return false;
        if (*reported != serial) {
          others.insert(box.address);
          return false;
        }
        // The address is compared as text: an announced text equal to oldAddress means the box
        // kept its address.
        found.where = address == oldAddress ? BoxWhereabouts::Where::SameAddress : BoxWhereabouts::Where::NewAddress;
        found.address = address;
        return true;
      },
      nullptr, carryOn, discovery::Heard::Every);
  return found;
}

QString BoxNotSeenText(const QString& oldAddress, int seconds) {
  return Tr::tr(
             "The print server did not announce itself within %1 seconds. It may have an address this "
             "computer cannot reach, or it is still starting.\n"
             "What you can do:\n"
             "- connect it with a USB cable and look at its network settings here;\n"
             "- look for its new address in your router's list of DHCP leases;\n"
             "- hold the box's reset button to return it to its factory settings (see its manual).\n"
             "Printer queues made for %2 print there until they are moved.")
      .arg(seconds)
      .arg(oldAddress);
}

}  // namespace settings
