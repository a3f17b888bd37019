#pragma once
// Finding the box among the USB devices present: through sysfs on Linux,
// through the USB device interfaces the set-up library lists on Windows.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace links {

#ifdef _WIN32
// The device interface path of every present USB device, in the system's
// order. Tests give a list of their own; empty: the set-up library's.
struct UsbPaths {
  std::function<QStringList()> interfacePaths;
};
#else
// Where the kernel shows its USB devices and where it puts device nodes.
// Tests point both at a tree of their own.
struct UsbPaths {
  QString sysfsRoot = QStringLiteral("/sys/bus/usb/devices");
  QString devDir = QStringLiteral("/dev");
};
#endif

// One present USB device.
struct UsbDevicePath {
  // "vid_" + vendor id + "&pid_" + product id, lower case: as sysfs writes
  // them, and as Windows writes them in the interface path.
  QString ids;
  // Linux: the printer-class character device made for it, or empty.
  // Windows: the device interface path, which is opened as it is.
  QString node;
};

// Stateless: enumerates afresh on every call.
class UsbDeviceSearch {
 public:
  explicit UsbDeviceSearch(UsbPaths paths = {}) : paths_(std::move(paths)) {}

  // Appends every present USB device in enumeration order (Linux: the device
  // directories of the sysfs root sorted by name, interfaces and entries
  // without vendor and product files skipped; Windows: the set-up library's
  // order). A search that cannot start leaves the list unchanged.
  void SearchDevice(std::vector<UsbDevicePath> &vDevicePaths) const;

 private:
  UsbPaths paths_;
};

#ifdef _WIN32
// The "vid_XXXX&pid_XXXX" of a USB device interface path, lower case
// ("\\?\usb#vid_0525&pid_a4a8#serial#{class}"); empty when it has none.
QString UsbIdsOfInterfacePath(const QString &path);
#endif

}  // namespace links
