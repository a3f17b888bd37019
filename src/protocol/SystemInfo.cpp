/*
 * Parses a get_system_info reply once and records, for each fact the readers use, the node where
 * it sits, leaving every judgement of presence or kind to those readers. Nested facts are reached
 * by chaining FieldIfAny from their section, so a section the box left out yields empty nodes
 * beneath it rather than a stop.
 */
#include "protocol/SystemInfo.h"

#include <string>

namespace protocol {

using util::json::JNode;

namespace {

SystemInfoInterface Interface(const JNode& root, const char* name) {
  const JNode section = root.FieldIfAny(name);
  return {section, section.FieldIfAny("ip"), section.FieldIfAny("mac")};
}

}  // namespace

SystemInfo ReadSystemInfoFields(const QString& reply) {
  SystemInfo info;
  info.document = JNode::Parse(reply);
  const JNode& root = info.document;
  info.name = root.FieldIfAny("name");
  info.software = root.FieldIfAny("software");
  info.mqtt = root.FieldIfAny("mqtt");
  info.serial = info.mqtt.FieldIfAny("dvsno");
  info.runtime = root.FieldIfAny("runtime");
  info.receiveTimeout = root.FieldIfAny("recvtimeout");
  info.autoRestart = root.FieldIfAny("reboot");
  info.macDiscovery = root.FieldIfAny("mDNS");
  info.printMode = root.FieldIfAny("printmode");
  info.heartbeat = root.FieldIfAny("heartbeat");
  for (int n = 0; n < kUsbPorts; ++n) {
    // Keys run usb0 to usb3, one per port of kUsbPorts.
    const JNode section = root.FieldIfAny("usb" + std::to_string(n));
    info.usb[size_t(n)] = {section, section.FieldIfAny("info"), section.FieldIfAny("port")};
  }
  info.eth0 = Interface(root, "eth0");
  info.eth1 = Interface(root, "eth1");
  info.wlan = Interface(root, "wlan");
  info.mobile = Interface(root, "4g");
  return info;
}

}  // namespace protocol
