#include "util/HandOff.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cerrno>
#include <cstdint>

#include "util/ErrorReport.h"

namespace util {

namespace {

// The context this file's texts are translated in.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(HandOff)
};

}  // namespace

WakeCounter::WakeCounter() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (fd_ < 0) throw AppError(Tr::tr("Unable to create event"));
}

WakeCounter::~WakeCounter() {
  if (fd_ >= 0) ::close(fd_);
}

void WakeCounter::Signal() {
  const uint64_t one = 1;
  // EAGAIN only when the count is at its maximum: a wake-up is pending anyway.
  while (::write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void WakeCounter::Reset() {
  uint64_t count = 0;
  while (::read(fd_, &count, sizeof count) < 0 && errno == EINTR) {
  }
}

}  // namespace util
