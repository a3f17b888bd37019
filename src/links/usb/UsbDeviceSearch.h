#pragma once
// Finding the box among the USB devices present, through sysfs.
#include <QString>
#include <vector>

namespace links {

// Where the kernel shows its USB devices and where it puts device nodes.
// Tests point both at a tree of their own.
struct UsbPaths {
  QString sysfsRoot = QStringLiteral("/sys/bus/usb/devices");
  QString devDir = QStringLiteral("/dev");
};

// One present USB device.
struct UsbDevicePath {
  QString ids;   // "vid_" + idVendor + "&pid_" + idProduct, as sysfs writes them
  QString node;  // the printer-class character device made for it, or empty
};

// Stateless: enumerates afresh on every call.
class UsbDeviceSearch {
 public:
  explicit UsbDeviceSearch(UsbPaths paths = {}) : paths_(std::move(paths)) {}

  // Appends every present USB device in enumeration order: the device
  // directories of the sysfs root sorted by name. Interfaces and entries
  // without vendor and product files are skipped; an unreadable root leaves
  // the list unchanged.
  void SearchDevice(std::vector<UsbDevicePath> &vDevicePaths) const;

 private:
  UsbPaths paths_;
};

}  // namespace links
