#include "Queues.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

#include "install/CupsThread.h"
#include "install/DeviceUris.h"
#include "install/SpoolerRefusal.h"
#include "links/net/DeviceUri.h"
#include "platform/PrinterAdminBus.h"

namespace install {

namespace {

// The context these texts have always been translated in.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(PrinterSetup)
};

// Held while a free queue name is picked and the queue added, so that two
// installs at once (the window and ruze3-cli, two users) never pick the same
// name: the spooler's add would quietly change the other's queue. One lock
// file for the computer, as the spooler is one; flock has no time-out, so
// the wait is in short steps, and an install that cannot have the lock
// within kWait goes on without it rather than hang.
class QueueNameLock {
 public:
  QueueNameLock() {
    fd_ = ::open(kPath, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd_ < 0) return;
    ::fchmod(fd_, 0666);  // another user's install uses it too; fails harmlessly when not ours
    const auto end = std::chrono::steady_clock::now() + kWait;
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR) break;
      if (std::chrono::steady_clock::now() >= end) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ~QueueNameLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  QueueNameLock(const QueueNameLock&) = delete;
  QueueNameLock& operator=(const QueueNameLock&) = delete;

 private:
  static constexpr const char* kPath = "/tmp/.ruze3-queue-names.lock";
  static constexpr std::chrono::seconds kWait{10};
  int fd_ = -1;
};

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
  return boxName.trimmed().isEmpty() ? Tr::tr("Print server %1").arg(address)
                                     : QStringLiteral("%1 (%2)").arg(boxName.trimmed(), address);
}

QueueResult MakeQueue(install::spooler::QueueRequest req) {
  QueueResult r;
  // All spooler work in one go on its thread: pick a free name, then add,
  // with no other install between the two.
  const QueueNameLock lock;
  const QString base = req.name;
  const install::spooler::Status status = CupsThread::Instance().Run([&req, &r, base] {
    install::spooler::Status s;
    const std::vector<install::spooler::QueueInfo> queues = install::spooler::GetQueues(&s);
    if (!s.ok) return s;
    QString name = base;
    for (int n = 2;; ++n) {
      bool taken = false;
      for (const install::spooler::QueueInfo& q : queues)
        taken = taken || q.name.compare(name, Qt::CaseInsensitive) == 0;
      if (!taken) break;
      const QString suffix = QStringLiteral("_%1").arg(n);
      name = base.left(127 - suffix.size()) + suffix;
    }
    req.name = name;
    r.queueName = name;
    return install::spooler::AddQueue(req);
  });
  r.ok = status.ok;
  r.denied = status.denied;
  if (!status.ok) r.reason = RefusalText(status);
  if (status.denied) {
    // A desktop user outside the administrators' group: the desktop's
    // printer administration service asks the system's authentication
    // prompt and makes the queue. Off this thread, the prompt may take long.
    platform::AdminQueueRequest admin{
        req.name, req.deviceUri, req.ppdName, req.ppdFile, req.info, req.location, QStringLiteral("retry-job")};
    const platform::AdminResult through = CupsThread::Instance().Run([&admin] {
      if (!platform::PrinterAdminServiceAvailable()) return platform::AdminResult{false, true, QString()};
      return platform::AddQueueThroughService(admin, &StateHere);
    });
    r.throughAdminService = !through.unavailable;
    if (through.ok) {
      r.ok = true;
      r.denied = false;
      r.reason.clear();
    } else if (!through.unavailable) {
      r.reason += Tr::tr("\nThe system's printer administration service did not make it either: %1").arg(through.error);
    }
  }
  return r;
}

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
