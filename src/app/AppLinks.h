#pragma once
// The ways the main window reaches a box: a session per connection (TCP to
// an address, the broker with a serial number, or the USB device, whose
// link lives as long as the window for its presence poll). Sessions made
// here run their exchanges off the window's thread.
#include <QString>
#include <memory>

#include "links/mqtt/MqttLink.h"
#include "links/usb/UsbDeviceSearch.h"
#include "links/usb/UsbLink.h"
#include "protocol/BoxSession.h"

namespace app {

class AppLinks {
 public:
  AppLinks();
  ~AppLinks();

  // A new session with the box: target is the address (Network) or the
  // serial number (Internet); USB needs none.
  std::shared_ptr<protocol::BoxSession> Open(protocol::LinkKind kind, const QString &target) const;

  bool UsbPresent() const;
  // The 1000 ms presence poll.
  links::UsbLink::Presence PollUsb();

  // The broker and the waits the Internet sessions made from now on use
  // (tests point them at a broker of their own).
  void SetMqttBroker(const QString &host) { mqttBroker_ = host; }
  void SetMqttTimes(const links::MqttLinkTimes &times) { mqttTimes_ = times; }

  // Where the USB search looks (sysfs and /dev); tests point it at a tree
  // of their own before the main window is created.
  static void SetUsbPaths(const links::UsbPaths &paths);

 private:
  std::shared_ptr<links::UsbLink> usb_;
  QString mqttBroker_ = links::MqttLinkConfig::DefaultBrokerHost();
  links::MqttLinkTimes mqttTimes_;
};

}  // namespace app
