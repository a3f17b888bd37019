#include "AppLinks.h"

#include "links/net/NetLink.h"

namespace app {

struct AppLinks::Impl {
  explicit Impl(std::function<QString()> target) : net(target) {}
  links::NetLink net;
};

AppLinks::AppLinks(std::function<QString()> target) : d_(std::make_unique<Impl>(std::move(target))) {}
AppLinks::~AppLinks() = default;

ComPacket::Links AppLinks::Ops() {
  ComPacket::Links l;
  l.net = &d_->net;
  return l;
}

bool AppLinks::UsbPresent() const { return false; }

QString AppLinks::PollUsb() { return QString(); }

}  // namespace app
