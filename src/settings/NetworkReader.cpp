/*
 * Turns a get_network_info reply into the address settings of eth0, eth1 and wlan, each read by
 * ReadInterface from its section.
 */
#include "settings/NetworkReader.h"

#include <QCoreApplication>

#include "util/JsonRead.h"

namespace settings {

namespace {

// The context this file's texts are translated in.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(NetworkReader)
};

}  // namespace

using util::json::JNode;

namespace {

AddressSettings ReadInterface(const JNode& iface) {
  // A section or field that cannot be read stops here with the error from AsObject or Value(), so
  // no half-read interface is returned.
  const JNode obj = iface.AsObject();
  AddressSettings a;
  a.dhcp = obj.Field("dhcp").Value().ToInt();
  a.ip = obj.Field("ip").Value().ToText();
  a.mask = obj.Field("mask").Value().ToText();
  a.gateway = obj.Field("gateway").Value().ToText();
  a.dns = a.gateway;
  return a;
}

}  // namespace

void ReadNetworkSettings(const QString& text, NetworkSettings& settings) {
  const JNode doc = JNode::Parse(text);
  if (doc.IsNothing()) throw util::json::JsonError(Tr::tr("The print server's network reply is not valid JSON"));
  const JNode root = doc.AsObject();
  settings.eth0 = ReadInterface(root.Field("eth0"));
  const JNode eth1 = root.Field("eth1");
  // A reply without eth1 leaves settings.eth1 as the caller passed it.
  if (!eth1.IsAbsent()) settings.eth1 = ReadInterface(eth1);
  settings.wlan = ReadInterface(root.Field("wlan"));
}

}  // namespace settings
