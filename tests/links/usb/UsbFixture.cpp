/*
 * Builds a fake sysfs tree and device directory for the USB link to search, and a raw
 * pseudo-terminal that plays the box behind the device node. AddDevice writes the ID files and an
 * interface directory carrying usbmisc/<lp>. LinkNode points <dev>/usb/<lp> at a node such as a
 * PtyBox's node(), so the link finds and opens the terminal's other end. PtyBox writes and reads
 * on the master side, and Close hangs it up to play an unplug.
 */
#include "UsbFixture.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "HandFrame.h"

namespace fs = std::filesystem;

namespace usbtest {

FakeUsbTree::FakeUsbTree() {
  fs::create_directories(dir_.File("sys"));
  fs::create_directories(dir_.File("dev/usb"));
}

links::UsbPaths FakeUsbTree::paths() const {
  return {QString::fromStdString(dir_.File("sys")), QString::fromStdString(dir_.File("dev"))};
}

void FakeUsbTree::AddDevice(const std::string &name, const std::string &vendor, const std::string &product,
                            const std::string &lp, const std::string &node) {
  const fs::path dev = dir_.File("sys/" + name);
  fs::create_directories(dev);
  std::ofstream(dev / "idVendor") << vendor << "\n";
  std::ofstream(dev / "idProduct") << product << "\n";
  if (lp.empty()) return;
  fs::create_directories(dev / (name + ":1.0") / "usbmisc" / lp);
  if (!node.empty()) LinkNode(lp, node);
}

void FakeUsbTree::LinkNode(const std::string &lp, const std::string &node) {
  const fs::path link = dir_.File("dev/usb/" + lp);
  // create_symlink fails when the link already exists, so the old one is removed first; the target
  // need not exist.
  fs::remove(link);
  fs::create_symlink(node, link);
}

void FakeUsbTree::RemoveDevice(const std::string &name) { fs::remove_all(dir_.File("sys/" + name)); }

QString FakeUsbTree::NodePath(const std::string &lp) const {
  return QString::fromStdString(dir_.File("dev/usb/" + lp));
}

PtyBox::PtyBox() {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) throw std::runtime_error("no pty");
  termios t{};
  ::tcgetattr(master_, &t);
  ::cfmakeraw(&t);
  ::tcsetattr(master_, TCSANOW, &t);
  slave_ = ::ptsname(master_);
}

PtyBox::~PtyBox() { Close(); }

void PtyBox::Write(const QByteArray &bytes) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(master_, bytes.constData() + done, size_t(bytes.size() - done));
    if (n <= 0) throw std::runtime_error("pty write failed");
    done += n;
  }
}

QByteArray PtyBox::Read(int n, std::chrono::milliseconds timeout) {
  QByteArray got;
  const auto end = std::chrono::steady_clock::now() + timeout;
  // The remaining time is recomputed on each round, so the whole call stays within timeout. It may
  // return more than n bytes, because each read takes up to 4096.
  while (got.size() < n) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, int(left.count())) <= 0) break;
    char buf[4096];
    const ssize_t r = ::read(master_, buf, sizeof buf);
    if (r <= 0) break;
    got.append(buf, r);
  }
  return got;
}

void PtyBox::Close() {
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

QByteArray Frame(const QByteArray &payload) { return testframe::HandFrame(payload); }

}  // namespace usbtest
