/*
 * Opens a box session over one of three link kinds. Each AppLinks holds one USB link, built with
 * the process-wide USB paths as they stand when it is constructed. Network and internet links are
 * made fresh for each Open.
 */
#include "AppLinks.h"

#include "links/net/NetLink.h"

namespace app {

namespace {
// A function-local static, so the paths exist from first use and are shared by the whole process.
links::UsbPaths &ConfiguredUsbPaths() {
  static links::UsbPaths paths;
  return paths;
}
}  // namespace

AppLinks::AppLinks() : usb_(std::make_shared<links::UsbLink>(ConfiguredUsbPaths())) {}
AppLinks::~AppLinks() = default;

void AppLinks::SetUsbPaths(const links::UsbPaths &paths) { ConfiguredUsbPaths() = paths; }

std::shared_ptr<protocol::BoxSession> AppLinks::Open(protocol::LinkKind kind, const QString &target) const {
  std::shared_ptr<protocol::Link> link;
  switch (kind) {
    case protocol::LinkKind::Usb:
      // Every USB session shares this one link object.
      link = usb_;
      break;
    case protocol::LinkKind::Network:
      link = std::make_shared<links::NetLink>(target);
      break;
    case protocol::LinkKind::Internet: {
      auto mqtt = std::make_shared<links::MqttLink>(target, mqttBroker_);
      mqtt->SetTimes(mqttTimes_);
      link = mqtt;
      break;
    }
  }
  // The windows run each request on a thread of its own (BoxRequests): the
  // session runs its exchanges inline there.
  return std::make_shared<protocol::BoxSession>(std::move(link));
}

bool AppLinks::UsbPresent() const { return usb_->printerFound(); }

links::UsbLink::Presence AppLinks::PollUsb() { return usb_->PresencePoll(); }

}  // namespace app
