#include "AddressFollow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>

#include "install/PrinterSetup.h"
#include "settings/BoxWhereabouts.h"

namespace app {

namespace {

// The context this file's texts are translated in.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(AddressFollow)
};

// Waits until the box no longer answers at address: only then is an
// announcement from there the restarted box, not the one still running.
bool GoneFrom(const QString& address, const AddressFollowServices& s) {
  QElapsedTimer since;
  since.start();
  while (since.elapsed() < s.goneWithin.count()) {
    if (!s.askSerial(address)) return true;
    // Half a second between the questions, the window kept alive meanwhile.
    for (int slice = 0; slice < 10; ++slice) {
      if (s.carryOn && !s.carryOn()) return false;
      QThread::msleep(50);
    }
  }
  return false;
}

}  // namespace

void FollowAddressChange(const QString& oldAddress, const AddressFollowServices& s) {
  const std::optional<QString> serial = s.askSerial(oldAddress);
  if (!serial) return;  // nothing to know the box by afterwards
  const int backSeconds = int(std::chrono::duration_cast<std::chrono::seconds>(s.backWithin).count());
  if (!s.confirm(Tr::tr("The new addresses take effect when the print server restarts. Restart it now? "
                        "The tool then looks for it on the network for up to %1 seconds.")
                     .arg(backSeconds)))
    return;
  s.progress(Tr::tr("Restarting the print server..."));
  if (!s.reboot()) {
    s.tell(
        Tr::tr("The print server did not take the restart command; restart it by hand (power off "
               "and on), then connect to it at its new address."));
    return;
  }
  if (!GoneFrom(oldAddress, s)) {
    s.tell(Tr::tr("The print server still answers at %1 and did not restart. Its new addresses take "
                  "effect when it restarts.")
               .arg(oldAddress));
    return;
  }
  s.progress(Tr::tr("Waiting for the print server to announce itself..."));
  const settings::BoxWhereabouts w = settings::WatchForBox(*serial, oldAddress, s.backWithin, s.carryOn);
  switch (w.where) {
    case settings::BoxWhereabouts::Where::NotSeen:
      s.tell(settings::BoxNotSeenText(oldAddress, backSeconds));
      return;
    case settings::BoxWhereabouts::Where::SameAddress:
      s.tell(Tr::tr("The print server is back at %1.").arg(oldAddress));
      return;
    case settings::BoxWhereabouts::Where::NewAddress:
      break;
  }
  if (s.confirm(Tr::tr("The print server is now at %1. Connect to it there?").arg(w.address))) s.connectTo(w.address);
  const std::vector<SetupApiPrinter::QueueAtAddress> queues = SetupApiPrinter::QueuesPrintingTo(oldAddress);
  if (queues.empty()) return;
  QStringList names;
  for (const auto& q : queues) names << Tr::tr("%1 (\"%2\", port %3)").arg(q.name, q.info).arg(q.port);
  if (!s.confirm(Tr::tr("These printer queues print to the old address %1:\n%2\nMove them to %3?")
                     .arg(oldAddress, names.join(QLatin1Char('\n')), w.address)))
    return;
  const SetupApiPrinter::TActionResult moved = SetupApiPrinter::MoveQueues(oldAddress, w.address);
  s.tell(moved.ok ? Tr::tr("The queues now print to %1.").arg(w.address) : moved.message);
}

}  // namespace app
