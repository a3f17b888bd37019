#pragma once
// A queue name picked for an install, kept from the pick until the spooler
// (or the desktop's administration service, whose password prompt may take
// minutes) has answered the add. Two installs at once on one computer (the
// window and ruze3-cli, two users) never pick the same name, or the
// spooler's add would quietly change the other's queue.
//
// The computer keeps one file per spooler: its lock is held only while a
// name is picked, and its lines are the names still being added, each with
// the process adding it. A line whose process is gone no longer counts.
// Windows (win/QueueNameReservation.cpp) holds a named mutex of the
// computer's instead, from the pick until the end of the reservation. The
// wait for the lock and the pick are the same on both
// (QueueNameReservation.cpp); the lock is each system's own (linux/, win/).
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/Cancellation.h"

namespace install {

class QueueNameReservation {
 public:
  enum class Outcome {
    Reserved,   // name() is ours until the reservation ends
    Cancelled,  // cancelled while another install was picking
    Busy,       // another install held the lock past the bound
    NoName,     // pick returned no name (it says why)
  };

  // Waits for the lock of lockPath (under cancel, at most kLockWaitMs),
  // then calls pick with the names others are adding and keeps what it
  // returns. waiting(true) is said when another install holds the lock,
  // waiting(false) when it let go.
  // A lock file that cannot be opened (made by another user with other
  // rights) gives the pick without the lock rather than no install at all.
  QueueNameReservation(const QString &lockPath, const std::function<QString(const QStringList &reserved)> &pick,
                       const platform::Cancellation &cancel, const std::function<void(bool waiting)> &waiting = {});
  // Drops our line.
  ~QueueNameReservation();
  QueueNameReservation(const QueueNameReservation &) = delete;
  QueueNameReservation &operator=(const QueueNameReservation &) = delete;

  Outcome outcome() const { return outcome_; }
  const QString &name() const { return name_; }

  static constexpr int kLockWaitMs = 60'000;

  // What one try at the computer's lock found (another install: Taken).
  enum class Try { Held, Taken, Unusable };
  enum class Lock { Held, Unusable, Cancelled, Busy };
  // Tries in short steps until tryOnce holds the lock, cancel ends the
  // wait or boundMs have passed. waiting(true) once another install holds
  // it, waiting(false) when the wait is over, however it ended. Each
  // system's reservation waits for its own lock through it.
  static Lock WaitForLock(const std::function<Try()> &tryOnce, int boundMs, const platform::Cancellation &cancel,
                          const std::function<void(bool waiting)> &waiting);

 private:
  // True, with the outcome Cancelled or Busy, when the wait ended so: the
  // reservation goes no further.
  bool Stopped(Lock lock);
  void Pick(const std::function<QString(const QStringList &reserved)> &pick, const QStringList &reserved);

  QString lockPath_;
  Outcome outcome_ = Outcome::NoName;
  QString name_;
  bool written_ = false;
  void *mutex_ = nullptr;  // Windows: the named mutex held until the end
};

// The lock file (Windows: the mutex's name) for the spooler at server (as libcups names it, with its
// port): one per spooler, as queue names are.
QString QueueNameLockPath(const QString &server);

}  // namespace install
