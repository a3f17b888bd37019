#include "UsbPty.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace boxsim {

namespace {
// Replies the tool never reads pile up here; beyond this they are dropped.
constexpr std::size_t kMaxPendingOut = 1 << 20;
}  // namespace

UsbPtySide::~UsbPtySide() {
  if (!symlink_.empty()) ::unlink(symlink_.c_str());
  if (slaveKeeper_ >= 0) ::close(slaveKeeper_);
  if (master_ >= 0) ::close(master_);
}

bool UsbPtySide::Open(const std::string& symlinkPath, std::string& err) {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
    err = std::string("pseudo-terminal: ") + std::strerror(errno);
    return false;
  }
  const char* name = ::ptsname(master_);
  if (!name) {
    err = std::string("pseudo-terminal: ") + std::strerror(errno);
    return false;
  }
  devicePath_ = name;
  // Holding the terminal side open keeps the device alive while the tool
  // closes and reopens it, and keeps its raw settings; this descriptor is
  // never read, so every reply goes to the tool.
  slaveKeeper_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slaveKeeper_ < 0) {
    err = devicePath_ + ": " + std::strerror(errno);
    return false;
  }
  termios t{};
  ::tcgetattr(slaveKeeper_, &t);
  ::cfmakeraw(&t);
  ::tcsetattr(slaveKeeper_, TCSANOW, &t);
  ::tcgetattr(master_, &t);
  ::cfmakeraw(&t);
  ::tcsetattr(master_, TCSANOW, &t);
  SetNonBlocking(master_);

  // Replace an old link (from an earlier run), but never a real file.
  struct stat st {};
  if (::lstat(symlinkPath.c_str(), &st) == 0) {
    if (!S_ISLNK(st.st_mode)) {
      err = symlinkPath + ": exists and is not a symlink";
      return false;
    }
    ::unlink(symlinkPath.c_str());
  }
  if (::symlink(devicePath_.c_str(), symlinkPath.c_str()) != 0) {
    err = symlinkPath + ": " + std::strerror(errno);
    return false;
  }
  symlink_ = symlinkPath;
  loop_.Watch(master_, POLLIN, [this](short revents) {
    if (revents & POLLOUT) {
      out_.Flush(master_);
      UpdateEvents();
    }
    if (revents & POLLIN) OnReadable();
  });
  return true;
}

void UsbPtySide::OnReadable() {
  char buf[4096];
  const ssize_t n = ::read(master_, buf, sizeof buf);
  if (n <= 0) return;  // EAGAIN, or EIO while no one holds the terminal side
  decoder_.Feed(buf, static_cast<std::size_t>(n));
  std::string payload;
  uint32_t crc = 0;
  while (true) {
    const auto status = decoder_.Next(payload, crc);
    if (status == FrameDecoder::Status::NeedMore) return;
    if (status == FrameDecoder::Status::BadMagic) {
      // A byte stream has no connection to drop: skip to the next frame start.
      std::fprintf(stderr, "boxsim: usb: bytes without frame magic, skipped\n");
      decoder_.Resync();
      continue;
    }
    if (status == FrameDecoder::Status::TooLarge) {
      std::fprintf(stderr, "boxsim: usb: oversized request, skipped\n");
      decoder_.Resync();
      continue;
    }
    // Closing a USB link is not possible for the box: "close" stays silent.
    const ReplyPlan plan = responder_.OnRequest(payload, LinkKind::Framed, crc);
    for (const Emission& e : plan.writes) {
      if (e.at.count() == 0)
        Send(e.bytes);
      else
        loop_.After(e.at, [this, bytes = e.bytes] { Send(bytes); });
    }
  }
}

void UsbPtySide::Send(const std::string& bytes) {
  if (out_.Size() + bytes.size() > kMaxPendingOut) {
    std::fprintf(stderr, "boxsim: usb: the tool side reads nothing, reply dropped\n");
    return;
  }
  out_.Append(master_, bytes);
  UpdateEvents();
}

void UsbPtySide::UpdateEvents() {
  loop_.SetEvents(master_, static_cast<short>(POLLIN | (out_.Pending() ? POLLOUT : 0)));
}

}  // namespace boxsim
