/*
 * Builds the link for each row of the command line's link table: over the network by host, over
 * USB (found or named by device node), or through an MQTT broker by serial. main uses LinkChoices
 * to parse options, print help and choose the one row whose options were given. That row's builder
 * then receives the map of given options. Values are converted from the local 8-bit encoding.
 */
#include "CliLinks.h"

#include <QString>

#include "links/mqtt/MqttLink.h"
#include "links/net/NetLink.h"
#include "links/usb/UsbLink.h"
#include "util/ErrorReport.h"

namespace cli {
namespace {

ActiveLink Network(const std::map<std::string, std::string> &values) {
  // at() relies on the caller having checked that the row's required option was given, as
  // ChooseLink in main does.
  const QString host = QString::fromLocal8Bit(values.at("--host"));
  return ActiveLink{std::make_shared<links::NetLink>(host)};
}

// The box on this computer's USB bus, found as the tool finds it, or the
// device node named on the command line.
ActiveLink Usb(const std::map<std::string, std::string> &values) {
  // Both USB rows use this builder. Only --usb-device sets a device node before the presence poll,
  // and each failure is thrown as util::AppError for main to report.
  auto usb = std::make_shared<links::UsbLink>();
  const auto node = values.find("--usb-device");
  if (node != values.end()) usb->Port().SetDeviceNode(QString::fromLocal8Bit(node->second));
  const links::UsbLink::Presence presence = usb->PresencePoll();
  if (!presence.problem.isEmpty()) throw util::AppError(presence.problem);
  if (!usb->printerFound())
    throw util::AppError(QStringLiteral("USB is not connected or not recognized, please check and try again"));
  return ActiveLink{usb};
}

ActiveLink Internet(const std::map<std::string, std::string> &values) {
  const QString serial = QString::fromLocal8Bit(values.at("--serial"));
  // --broker is the row's optional option; when absent, the default broker host is used.
  const auto broker = values.find("--broker");
  return ActiveLink{std::make_shared<links::MqttLink>(serial, broker == values.end()
                                                                  ? links::MqttLinkConfig::DefaultBrokerHost()
                                                                  : QString::fromLocal8Bit(broker->second))};
}

}  // namespace

const std::vector<LinkChoice> &LinkChoices() {
  // Built once on first use. The row order is the order of the help text and of the scan in main's
  // ChooseLink.
  static const std::vector<LinkChoice> choices = {
      {"the box at ADDR over the network (TCP port 5000)", {{"--host", "ADDR"}}, &Network},
      {"the box on this computer's USB port", {{"--usb", nullptr}}, &Usb},
      {"the USB box at the device node PATH (tests, unusual set-ups)", {{"--usb-device", "PATH"}}, &Usb},
      {"the box with serial number SN through the MQTT broker HOST (port "
       "61613)",
       {{"--serial", "SN"}, {"--broker", "HOST", true}},
       &Internet},
  };
  return choices;
}

const LinkOption *FindLinkOption(const std::string &flag) {
  // Returns the first row's option for a flag; no flag appears in more than one row of the table.
  for (const auto &c : LinkChoices()) {
    for (const auto &o : c.options) {
      if (flag == o.flag) return &o;
    }
  }
  return nullptr;
}

}  // namespace cli
