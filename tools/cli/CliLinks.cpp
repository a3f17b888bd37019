#include "CliLinks.h"

#include <QString>

#include "links/net/NetLink.h"
#include "protocol/ComPacket.h"

namespace cli {
namespace {

ActiveLink Network(const std::map<std::string, std::string>& values) {
  const QString host = QString::fromLocal8Bit(values.at("--host"));
  auto net = std::make_shared<links::NetLink>([host] { return host; });
  ActiveLink link;
  link.way = ComPacket::kWayNetwork;
  link.links.net = net.get();
  link.keep.push_back(net);
  return link;
}

}  // namespace

const std::vector<LinkChoice>& LinkChoices() {
  static const std::vector<LinkChoice> choices = {
      {"the box at ADDR over the network (TCP port 5000)", {{"--host", "ADDR"}}, &Network},
  };
  return choices;
}

const LinkOption* FindLinkOption(const std::string& flag) {
  for (const auto& c : LinkChoices()) {
    for (const auto& o : c.options) {
      if (flag == o.flag) return &o;
    }
  }
  return nullptr;
}

}  // namespace cli
