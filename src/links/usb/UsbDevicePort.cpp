#include "links/usb/UsbDevicePort.h"

// What the two systems share; the device itself is in linux/ and win/.
namespace links {

UsbDevicePort::UsbDevicePort(UsbPaths paths, Receiver receiver)
    : search_(std::move(paths)), receiver_(std::move(receiver)) {}

UsbDevicePort::~UsbDevicePort() { Close(); }

void UsbDevicePort::Search() {
  const QString ids = QStringLiteral("vid_%1&pid_%2").arg(QLatin1String(kVendorId), QLatin1String(kProductId));
  std::vector<UsbDevicePath> list;
  if (fixedNode_.isEmpty()) {
    search_.SearchDevice(list);
  } else if (FixedNodePresent()) {
    list.push_back({ids, fixedNode_});
  }
  found_ = false;
  for (const UsbDevicePath &device : list) {
    if (device.ids != ids) continue;
    node_ = device.node;
    found_ = true;
    break;
  }
  if (!found_) Close();
}

}  // namespace links
