#include "AppLinks.h"

#include "links/mqtt/MqttLink.h"
#include "links/net/NetLink.h"
#include "links/usb/UsbLink.h"

namespace app {

namespace {
UsbPaths& ConfiguredUsbPaths() {
  static UsbPaths paths;
  return paths;
}
}  // namespace

struct AppLinks::Impl {
  explicit Impl(const std::function<QString()>& target) : net(target), usb(ConfiguredUsbPaths()), mqtt(target) {}
  links::NetLink net;
  UsbLink usb;
  MqttLink mqtt;
};

AppLinks::AppLinks(std::function<QString()> target) : d_(std::make_unique<Impl>(target)) {}
AppLinks::~AppLinks() = default;

void AppLinks::SetUsbPaths(const UsbPaths& paths) { ConfiguredUsbPaths() = paths; }

ComPacket::Links AppLinks::Ops() {
  ComPacket::Links l;
  l.usb = &d_->usb;
  l.net = &d_->net;
  l.mqtt = &d_->mqtt;
  return l;
}

bool AppLinks::UsbPresent() const { return d_->usb.isFindPrint(); }

QString AppLinks::PollUsb() { return d_->usb.PresencePoll(); }

UsbLink& AppLinks::Usb() { return d_->usb; }
MqttLink& AppLinks::Mqtt() { return d_->mqtt; }

}  // namespace app
