#include "links/usb/UsbDeviceSearch.h"

#include <QDir>
#include <QFile>
#include <algorithm>

namespace links {

namespace {

// Directory entries sorted by name, so that the order does not depend on the
// file system's own order.
QStringList SortedEntries(const QString &dir, const QStringList &filters = {}) {
  QStringList names = QDir(dir).entryList(filters, QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
  std::sort(names.begin(), names.end());
  return names;
}

// Content of a one-line sysfs attribute without its line end; false when it
// cannot be read.
bool ReadAttribute(const QString &path, QString &value) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  value = QString::fromLatin1(f.read(256)).trimmed();
  return true;
}

// The usblp driver registers lpN under the printer interface's usbmisc
// class directory; its node is <dev>/usb/lpN.
QString PrinterNode(const QString &deviceDir, const QString &sysName, const QString &devDir) {
  for (const QString &iface : SortedEntries(deviceDir, {sysName + QStringLiteral(":*")})) {
    const QString misc = deviceDir + QLatin1Char('/') + iface + QStringLiteral("/usbmisc");
    const QStringList lp = SortedEntries(misc, {QStringLiteral("lp*")});
    if (!lp.isEmpty()) return devDir + QStringLiteral("/usb/") + lp.first();
  }
  return {};
}

}  // namespace

void UsbDeviceSearch::SearchDevice(std::vector<UsbDevicePath> &vDevicePaths) const {
  for (const QString &name : SortedEntries(paths_.sysfsRoot)) {
    if (name.contains(QLatin1Char(':'))) continue;  // an interface, not a device
    const QString dir = paths_.sysfsRoot + QLatin1Char('/') + name;
    QString vendor, product;
    if (!ReadAttribute(dir + QStringLiteral("/idVendor"), vendor) ||
        !ReadAttribute(dir + QStringLiteral("/idProduct"), product)) {
      continue;
    }
    vDevicePaths.push_back(
        {QStringLiteral("vid_") + vendor + QStringLiteral("&pid_") + product, PrinterNode(dir, name, paths_.devDir)});
  }
}

}  // namespace links
