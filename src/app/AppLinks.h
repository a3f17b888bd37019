#pragma once
// The links of the run, owned by the main window: what the command exchange
// uses for each way, and the USB presence the connection check reads.
#include <QString>
#include <functional>
#include <memory>

#include "links/usb/UsbHelper.h"
#include "protocol/LinkOps.h"

class UsbLink;
class MqttLink;

namespace links {
class NetLink;
}

namespace app {

class AppLinks {
 public:
  // target gives the text of status bar panel 1 at the moment a command runs:
  // the box's address (Network) or serial number (Internet).
  explicit AppLinks(std::function<QString()> target);
  ~AppLinks();

  ComPacket::Links Ops();
  bool UsbPresent() const;
  // The 1000 ms presence poll; returns the text status bar panel 0 shows.
  QString PollUsb();

  UsbLink& Usb();
  MqttLink& Mqtt();

  // Where the USB search looks (sysfs and /dev); tests point it at a tree
  // of their own before the main window is created.
  static void SetUsbPaths(const UsbPaths& paths);

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace app
