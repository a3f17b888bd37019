#include "install/QueueNameReservation.h"

#include <windows.h>

#include <QCryptographicHash>
#include <chrono>

namespace install {

namespace {

// The wait for another install is in short steps, so a cancellation ends it.
constexpr DWORD kStepMs = 25;

}  // namespace

// Windows keeps no names in a file: a named mutex of the computer's is held
// from the pick until the add has its answer (no prompt comes between them
// here, as the desktop's administration service may bring on Linux), so no
// other install picks while one adds. The reservation ends on the thread
// that made it, as a mutex's owner must.
QueueNameReservation::QueueNameReservation(const QString &lockPath,
                                           const std::function<QString(const QStringList &)> &pick,
                                           const platform::Cancellation &cancel,
                                           const std::function<void(bool)> &waiting)
    : lockPath_(lockPath) {
  const std::wstring name = lockPath.toStdWString();
  HANDLE mutex = ::CreateMutexW(nullptr, FALSE, name.c_str());
  bool held = false;
  if (mutex) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLockWaitMs);
    bool waited = false;
    for (;;) {
      const DWORD got = ::WaitForSingleObject(mutex, waited ? kStepMs : 0);
      // An install that died holding it left it abandoned: ours now.
      if (got == WAIT_OBJECT_0 || got == WAIT_ABANDONED) {
        held = true;
        break;
      }
      if (got != WAIT_TIMEOUT) break;
      if (!waited && waiting) waiting(true);
      waited = true;
      if (cancel.Cancelled() || std::chrono::steady_clock::now() >= end) {
        outcome_ = cancel.Cancelled() ? Outcome::Cancelled : Outcome::Busy;
        ::CloseHandle(mutex);
        return;
      }
    }
    if (waited && waiting) waiting(false);
  }
  // A mutex that cannot be had (another user's, other rights) gives the
  // pick without it rather than no install at all.
  name_ = pick({});
  outcome_ = name_.isEmpty() ? Outcome::NoName : Outcome::Reserved;
  if (held) {
    mutex_ = mutex;
    written_ = true;
  } else if (mutex) {
    ::CloseHandle(mutex);
  }
}

QueueNameReservation::~QueueNameReservation() {
  if (!written_) return;
  ::ReleaseMutex(mutex_);
  ::CloseHandle(mutex_);
}

QString QueueNameLockPath(const QString &server) {
  const QByteArray key = QCryptographicHash::hash(server.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
  return QStringLiteral("Global\\ruze3-queue-names-%1").arg(QString::fromLatin1(key));
}

}  // namespace install
