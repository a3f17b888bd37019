/*
 * Makes queues and looks queues up, running every libcups call on CupsThread and waiting for it.
 * MakeQueue reserves a name under the computer-wide reservation, picking against the live queue
 * list and the names other installs are adding. It then asks the spooler to add the queue. When
 * the spooler refuses for want of rights, it hands the same request to the desktop's
 * administration service, which reads queue states back through StateHere. The lookups list the
 * queues afresh on each call.
 */
#include "Queues.h"

#include <QCoreApplication>
#include <vector>

#include "install/CupsThread.h"
#include "install/DeviceUris.h"
#include "install/PrinterSetupTexts.h"
#include "install/QueueNameReservation.h"
#include "install/SpoolerRefusal.h"
#include "links/net/DeviceUri.h"
#include "platform/PrinterAdminBus.h"

namespace install {

namespace {

// GetQueues gets no status here, so a failed listing looks like an empty one. The lookups
// therefore answer "none" when the spooler cannot be asked.
std::vector<install::spooler::QueueInfo> Queues() {
  return CupsThread::Instance().Run([] { return install::spooler::GetQueues(nullptr); });
}

// On the spooler's thread: how a queue stands. The spooler tells anyone, so
// after the service's add no authorised call goes to what is already right.
std::optional<platform::AdminQueueState> StateHere(const QString& queue) {
  constexpr int kStopped = 5;
  for (const install::spooler::QueueInfo& q : install::spooler::GetQueues(nullptr))
    if (q.name == queue) return platform::AdminQueueState{q.state != kStopped, q.accepting, q.shared, q.errorPolicy};
  return std::nullopt;
}

}  // namespace

QString BoxLocation(const QString& boxName, const QString& address) {
  return boxName.trimmed().isEmpty() ? PrinterSetupTexts::tr("Print server %1").arg(address)
                                     : QStringLiteral("%1 (%2)").arg(boxName.trimmed(), address);
}

QueueResult MakeQueue(install::spooler::QueueRequest req, const platform::Cancellation& cancel,
                      const std::function<void(bool)>& waiting) {
  QueueResult r;
  // The lock path comes from the spooler's address, so installs that talk to the same spooler
  // share one lock.
  const QString server = CupsThread::Instance().Run([] { return install::spooler::ServerAddress(); });
  install::spooler::Status listed;
  const QString base = req.name;
  const QueueNameReservation reservation(
      QueueNameLockPath(server),
      [&listed, &base](const QStringList& reserved) {
        return CupsThread::Instance().Run([&listed, &base, &reserved] {
          const std::vector<install::spooler::QueueInfo> queues = install::spooler::GetQueues(&listed);
          if (!listed.ok) return QString();
          QString name = base;
          // The name is compared case-insensitively with live queues and reserved names. When base
          // "HP_LaserJet" is taken, the loop tries "HP_LaserJet_2", then "HP_LaserJet_3", and so
          // on, cutting base so that base plus suffix stays within 127 characters.
          for (int n = 2;; ++n) {
            bool taken = reserved.contains(name, Qt::CaseInsensitive);
            for (const install::spooler::QueueInfo& q : queues)
              taken = taken || q.name.compare(name, Qt::CaseInsensitive) == 0;
            if (!taken) return name;
            const QString suffix = QStringLiteral("_%1").arg(n);
            name = base.left(127 - suffix.size()) + suffix;
          }
        });
      },
      cancel, waiting);
  switch (reservation.outcome()) {
    case QueueNameReservation::Outcome::Reserved:
      break;
    case QueueNameReservation::Outcome::Cancelled:
      r.cancelled = true;
      return r;
    case QueueNameReservation::Outcome::Busy:
      // kLockWaitMs / 1000 shows the 60-second bound in the message.
      r.reason = PrinterSetupTexts::tr(
                     "Another printer installation on this computer did not finish within %1 seconds. Try again.")
                     .arg(QueueNameReservation::kLockWaitMs / 1000);
      return r;
    case QueueNameReservation::Outcome::NoName:
      r.denied = listed.denied;
      r.reason = RefusalText(listed);
      return r;
  }
  req.name = reservation.name();
  r.queueName = req.name;
  // Others' installs leave this name alone until the add has its answer,
  // the administration service's below included.
  const install::spooler::Status status =
      CupsThread::Instance().Run([&req] { return install::spooler::AddQueue(req); });
  r.ok = status.ok;
  r.denied = status.denied;
  if (!status.ok) r.reason = RefusalText(status);
  // At this point r.reason already holds the refusal text. Success through the service clears it
  // and sets ok. A failure of the service appends its error. An unavailable service leaves the
  // refusal as it stands, with throughAdminService false.
  if (status.denied) {
    // A desktop user outside the administrators' group: the desktop's
    // printer administration service asks the system's authentication
    // prompt and makes the queue. Off this thread, the prompt may take long.
    platform::AdminQueueRequest admin{
        req.name, req.deviceUri, req.ppdName, req.ppdFile, req.info, req.location, QStringLiteral("retry-job")};
    const platform::AdminResult through = CupsThread::Instance().Run([&admin] {
      // No service on the bus gives a result marked unavailable, which is not a failure of the
      // service.
      if (!platform::PrinterAdminServiceAvailable()) return platform::AdminResult{false, true, QString()};
      return platform::AddQueueThroughService(admin, &StateHere);
    });
    r.throughAdminService = !through.unavailable;
    if (through.ok) {
      r.ok = true;
      r.denied = false;
      r.reason.clear();
    } else if (!through.unavailable) {
      r.reason += PrinterSetupTexts::tr("\nThe system's printer administration service did not make it either: %1")
                      .arg(through.error);
    }
  }
  return r;
}

// The match is exact and case-sensitive, on either the queue name or its description, through
// FindQueueFor.
bool IsPrinterNameTaken(const QString& name) { return !FindQueueFor(name).isEmpty(); }

QString FindQueueFor(const QString& name) {
  for (const install::spooler::QueueInfo& q : Queues())
    if (q.name == name || q.info == name) return q.name;
  return {};
}

std::optional<std::pair<QString, QString>> QueueForPrinter(const QString& ip, int port, const QString& serial) {
  const QString wanted = SocketUri(ip, port);
  const QString bare = wanted.left(wanted.indexOf(QLatin1Char('/'), int(qstrlen("socket://"))));
  const QString host = bare.mid(int(qstrlen("socket://"))).section(QLatin1Char(':'), 0, 0);
  // A queue that follows the box names it by serial, wherever it was then.
  for (const install::spooler::QueueInfo& q : Queues()) {
    const QString uri = q.deviceUri;
    const std::optional<links::DeviceUri> follows = links::ParseDeviceUri(uri.toStdString());
    // A queue that follows a box serves the printer at its URI's host too.
    const bool followsThere = follows && follows->port == port &&
                              ((!serial.isEmpty() && follows->serial == serial.toStdString()) ||
                               QString::fromStdString(follows->host) == host);
    if (uri == bare || uri.startsWith(bare + QLatin1Char('/')) || uri.startsWith(bare + QLatin1Char('?')) ||
        followsThere)
      return std::make_pair(q.name, q.info);
  }
  return std::nullopt;
}

}  // namespace install
