#include "install/QueueNameReservation.h"

#include <windows.h>

#include <QCryptographicHash>

namespace install {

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
  // An install that died holding it left it abandoned: ours now.
  const auto tryOnce = [mutex] {
    const DWORD got = ::WaitForSingleObject(mutex, 0);
    if (got == WAIT_OBJECT_0 || got == WAIT_ABANDONED) return Try::Held;
    return got == WAIT_TIMEOUT ? Try::Taken : Try::Unusable;
  };
  const Lock lock = mutex ? WaitForLock(tryOnce, kLockWaitMs, cancel, waiting) : Lock::Unusable;
  if (Stopped(lock)) {
    ::CloseHandle(mutex);
    return;
  }
  // A mutex that cannot be had (another user's, other rights) gives the
  // pick without it rather than no install at all.
  Pick(pick, {});
  if (lock == Lock::Held) {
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
