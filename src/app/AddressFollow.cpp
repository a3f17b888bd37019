#include "AddressFollow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include "discovery/FindBox.h"
#include "install/QueueMoves.h"

namespace app {

namespace {

// The context this file's texts are translated in.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(AddressFollow)
};

// What the user is told when the box did not come back within the time.
QString NotAnnouncedText(const QString &oldAddress, int seconds) {
  return Tr::tr(
             "The print server did not announce itself within %1 seconds. It may "
             "have an address this "
             "computer cannot reach, or it is still starting.\n"
             "What you can do:\n"
             "- connect it with a USB cable and look at its network settings "
             "here;\n"
             "- look for its new address in your router's list of DHCP leases;\n"
             "- hold the box's reset button to return it to its factory settings "
             "(see its manual).\n"
             "Printer queues made for %2 print there until they are moved.")
      .arg(seconds)
      .arg(oldAddress);
}

// ... and when a box announced itself but never answered the question that
// would tell whether it is this one.
QString NotAnsweredText(const QString &address, const QString &oldAddress, int seconds) {
  return Tr::tr(
             "The box at %1 announced itself but did not answer within %2 "
             "seconds, so the tool cannot tell "
             "whether it is this print server. It may still be starting: "
             "connect to %1 in a minute, or look "
             "at its network settings over a USB cable.\n"
             "Printer queues made for %3 print there until they are moved.")
      .arg(address)
      .arg(seconds)
      .arg(oldAddress);
}

// Waits until the box no longer answers at address: only then is an
// announcement from there the restarted box, not the one still running.
bool GoneFrom(const QString &address, const AddressFollowServices &s) {
  QElapsedTimer since;
  since.start();
  while (since.elapsed() < s.goneWithin.count()) {
    if (!s.askSerial(address).Answered()) return true;
    // Half a second between the questions, on the request's own thread.
    if (!s.cancel->Pause(500)) return false;
  }
  return false;
}

}  // namespace

void FollowAddressChange(const QString &oldAddress, const AddressFollowServices &s) {
  const links::SerialProbe before = s.askSerial(oldAddress);
  if (before.outcome != links::SerialProbe::Outcome::Serial) return;  // nothing to know the box by afterwards
  const int backSeconds = int(std::chrono::duration_cast<std::chrono::seconds>(s.backWithin).count());
  if (!s.confirm(Tr::tr("The new addresses take effect when the print server restarts. "
                        "Restart it now? "
                        "The tool then looks for it on the network for up to %1 seconds.")
                     .arg(backSeconds)))
    return;
  s.progress(Tr::tr("Restarting the print server..."));
  if (!s.reboot()) {
    s.tell(
        Tr::tr("The print server did not take the restart command; restart "
               "it by hand (power off "
               "and on), then connect to it at its new address."));
    return;
  }
  if (!GoneFrom(oldAddress, s)) {
    s.tell(Tr::tr("The print server still answers at %1 and did not restart. "
                  "Its new addresses take "
                  "effect when it restarts.")
               .arg(oldAddress));
    return;
  }
  s.progress(Tr::tr("Waiting for the print server to announce itself..."));
  // Not asked at the old address first: it went from there, and what
  // announces itself there now is asked like any other box.
  const discovery::BoxFound found = discovery::FindBox(
      {.serial = before.serial, .listen = s.backWithin, .carryOn = s.carryOn, .askSerial = s.askSerial});
  switch (found.outcome) {
    case discovery::BoxFound::Outcome::Found:
      break;
    case discovery::BoxFound::Outcome::NoAnswer:
      s.tell(NotAnsweredText(found.address, oldAddress, backSeconds));
      return;
    case discovery::BoxFound::Outcome::NoSerial:
    case discovery::BoxFound::Outcome::NotAnnounced:
    case discovery::BoxFound::Outcome::CannotListen:
      s.tell(NotAnnouncedText(oldAddress, backSeconds));
      return;
  }
  if (found.address == oldAddress) {
    s.tell(Tr::tr("The print server is back at %1.").arg(oldAddress));
    return;
  }
  const QString newAddress = found.address;
  if (s.confirm(Tr::tr("The print server is now at %1. Connect to it there?").arg(newAddress))) s.connectTo(newAddress);
  const std::vector<install::QueueAtAddress> queues = install::QueuesPrintingTo(oldAddress);
  if (queues.empty()) return;
  QStringList names;
  for (const auto &q : queues) names << Tr::tr("%1 (\"%2\", port %3)").arg(q.name, q.info).arg(q.port);
  if (!s.confirm(Tr::tr("These printer queues print to the old address %1:\n%2\nMove "
                        "them to %3?")
                     .arg(oldAddress, names.join(QLatin1Char('\n')), newAddress)))
    return;
  const install::ActionResult moved = install::MoveQueues(oldAddress, newAddress);
  s.tell(moved.ok ? Tr::tr("The queues now print to %1.").arg(newAddress) : moved.message);
}

}  // namespace app
