/*
 * Lists the interface paths of the present USB devices, through the SetupDi calls or through the
 * paths_.interfacePaths function when one is set, and pairs each path with the vendor and product
 * ids read from its text. SystemInterfacePaths walks the device information set by index until
 * enumeration fails. It asks for each interface's detail twice: once for its size, then into a
 * buffer of that size.
 */
#include "links/usb/UsbDeviceSearch.h"

#include <windows.h>
// After windows.h:
#include <initguid.h>
#include <setupapi.h>
#include <usbiodef.h>

#include <QRegularExpression>
#include <vector>

namespace links {

namespace {

// Every present interface of the USB device class (GUID_DEVINTERFACE_USB_DEVICE):
// the box is one whatever driver serves it.
QStringList SystemInterfacePaths() {
  QStringList paths;
  const HDEVINFO set =
      ::SetupDiGetClassDevsW(&GUID_DEVINTERFACE_USB_DEVICE, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (set == INVALID_HANDLE_VALUE) return paths;
  for (DWORD index = 0;; ++index) {
    SP_DEVICE_INTERFACE_DATA data{};
    data.cbSize = sizeof data;
    if (!::SetupDiEnumDeviceInterfaces(set, nullptr, &GUID_DEVINTERFACE_USB_DEVICE, index, &data)) break;
    DWORD size = 0;
    ::SetupDiGetDeviceInterfaceDetailW(set, &data, nullptr, 0, &size, nullptr);
    if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) break;
    std::vector<unsigned char> buffer(size);
    auto *detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W *>(buffer.data());
    // cbSize must be the fixed part of the structure, not the buffer's size; the path runs on past
    // it into the rest of the buffer.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    // A failure here ends the enumeration; what was found so far stays.
    if (!::SetupDiGetDeviceInterfaceDetailW(set, &data, detail, size, nullptr, nullptr)) break;
    paths << QString::fromWCharArray(detail->DevicePath);
  }
  ::SetupDiDestroyDeviceInfoList(set);
  return paths;
}

}  // namespace

QString UsbIdsOfInterfacePath(const QString &path) {
  static const QRegularExpression ids(QStringLiteral("vid_[0-9a-f]{4}&pid_[0-9a-f]{4}"),
                                      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = ids.match(path);
  // Lower case so that ids compare alike whatever case the path used: a path holding
  // VID_12AB&PID_34CD gives vid_12ab&pid_34cd, and a path with no match gives an empty string.
  return m.hasMatch() ? m.captured().toLower() : QString();
}

void UsbDeviceSearch::SearchDevice(std::vector<UsbDevicePath> &vDevicePaths) const {
  const QStringList paths = paths_.interfacePaths ? paths_.interfacePaths() : SystemInterfacePaths();
  // Appends to whatever vDevicePaths already holds; a path without ids still gets an entry, with
  // empty ids.
  for (const QString &path : paths) vDevicePaths.push_back({UsbIdsOfInterfacePath(path), path});
}

}  // namespace links
