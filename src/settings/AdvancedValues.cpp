#include "settings/AdvancedValues.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <string>

#include "protocol/SettingLimits.h"
#include "protocol/SystemInfo.h"
#include "util/ErrorReport.h"
#include "util/JsonRead.h"

namespace settings {

namespace {

// The context this file's texts are translated in.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(AdminValues)
};

}  // namespace

using util::json::JNode;

namespace {

JNode ParseObject(const QString& text) {
  const JNode doc = JNode::Parse(text);
  if (!doc.IsObject()) throw util::json::JsonError(Tr::tr("The reply is not a JSON object"));
  return doc;
}

std::string UsbKey(int n) { return "usb" + std::to_string(n); }

}  // namespace

void ReadAdvancedSettings(const QString& text, AdvancedSettings& settings) {
  ParseObject(text);
  const protocol::SystemInfo info = protocol::ReadSystemInfoFields(text);
  settings.printMode = info.printMode.Value().ToInt();
  settings.heartbeat = info.heartbeat.Value().ToInt();
  info.eth0.section.AsObject();
  settings.eth0Mac = info.eth0.mac.Value().ToText();
  // A box with one Ethernet port sends no eth1; the edit keeps its text.
  if (info.eth1.section.IsObject()) settings.eth1Mac = info.eth1.mac.Value().ToText();
  for (int n = 0; n < protocol::kUsbPorts; ++n) {
    info.usb[size_t(n)].section.AsObject();
    settings.usbPorts[size_t(n)] = info.usb[size_t(n)].port.Value().ToText();
  }
}

void ReadUsbPaths(const QString& text, AdvancedSettings& settings) {
  const JNode root = ParseObject(text);
  for (int n = 0; n < 4; ++n) settings.usbPaths[size_t(n)] = root.Text(UsbKey(n));
}

std::array<int32_t, 4> ParseUsbPorts(const std::array<QString, 4>& texts) {
  std::array<int32_t, 4> ports{};
  for (int n = 0; n < 4; ++n) {
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    const QString t = texts[size_t(n)].trimmed();
    bool ok = decimal.match(t).hasMatch();
    const int value = ok ? t.toInt(&ok, 10) : 0;  // toInt fails beyond 32 bits
    if (!ok) throw util::AppError(Tr::tr("USB%1 port number '%2' is not a valid integer").arg(n).arg(texts[size_t(n)]));
    // A port the box cannot serve is refused here as the fleet and ruze3-cli refuse it.
    if (!protocol::kTcpPort.Holds(value))
      throw util::AppError(
          Tr::tr("USB%1 port number %2 is outside %3").arg(n).arg(value).arg(protocol::kTcpPort.Range()));
    ports[size_t(n)] = value;
  }
  return ports;
}

}  // namespace settings
