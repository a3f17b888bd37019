#pragma once
// A fake sysfs tree and device directory, and a pseudo-terminal that plays
// the box at the far end of the device node.
#include <QByteArray>
#include <QString>
#include <chrono>
#include <string>

#include "ChildProcess.h"
#include "links/usb/UsbDeviceSearch.h"

namespace usbtest {

// <tmp>/sys holds the device directories, <tmp>/dev the nodes.
class FakeUsbTree {
 public:
  FakeUsbTree();
  links::UsbPaths paths() const;
  // A device directory with idVendor/idProduct written as sysfs does (with a
  // line end). With lp non-empty, its interface 1.0 carries usbmisc/<lp>,
  // and <dev>/usb/<lp> links to node (when node is non-empty).
  void AddDevice(const std::string &name, const std::string &vendor, const std::string &product,
                 const std::string &lp = {}, const std::string &node = {});
  void LinkNode(const std::string &lp, const std::string &node);
  void RemoveDevice(const std::string &name);
  QString NodePath(const std::string &lp) const;

 private:
  testsupport::TempDir dir_;
};

// The box's end of a pseudo-terminal in raw mode; the device node is the
// other end.
class PtyBox {
 public:
  PtyBox();
  ~PtyBox();
  PtyBox(const PtyBox &) = delete;
  PtyBox &operator=(const PtyBox &) = delete;
  const std::string &node() const { return slave_; }
  void Write(const QByteArray &bytes);
  // Everything the tool sent, once n bytes are there or the time is up.
  QByteArray Read(int n, std::chrono::milliseconds timeout);
  void Close();  // unplug

 private:
  int master_ = -1;
  std::string slave_;
};

// A frame as the box sends it: magic, size, byte sum, payload.
QByteArray Frame(const QByteArray &payload);

}  // namespace usbtest
