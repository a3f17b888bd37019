#include "install/win/TcpPorts.h"

#include <windows.h>

#include <QUrl>

#include "install/DeviceUris.h"
#include "install/win/SystemError.h"
#include "install/win/TcpPortMonitor.h"
#include "util/Ipv4Text.h"

namespace install::win {

namespace {

// Names tried for one printer before giving up: IP_A_P, IP_A_P_2, ...
constexpr int kNamesTried = 16;

install::spooler::Status Ok() { return {}; }

}  // namespace

std::optional<SocketTarget> SocketTargetOf(const QString& deviceUri) {
  const QUrl url(deviceUri);
  if (url.scheme() != QLatin1String("socket") || !util::IsLegalIP(url.host())) return std::nullopt;
  const int port = url.port(9100);
  if (port < 1 || port > 65535) return std::nullopt;
  return SocketTarget{url.host(), port};
}

QString PortPrintingTo(const SocketTarget& target, install::spooler::Status* status) {
  TcpPortMonitor& monitor = PortMonitor();
  const QString base = QStringLiteral("IP_%1_%2").arg(target.address).arg(target.port);
  unsigned long error = ERROR_SUCCESS;
  // The names tried are IP_A_P, then IP_A_P_2 up to IP_A_P_16.
  for (int n = 1; n <= kNamesTried; ++n) {
    const QString name = n == 1 ? base : QStringLiteral("%1_%2").arg(base).arg(n);
    // A port of that name printing elsewhere (its box moved) is another
    // printer's: the next name.
    unsigned long ignored = 0;
    // An existing port is reused only when it matches the address, the port and RAW; an LPR port
    // of that name is skipped like one printing elsewhere.
    if (const std::optional<TcpPort> there = monitor.Config(name, &ignored)) {
      if (there->address == target.address && there->port == target.port && there->raw) return name;
      continue;
    }
    error = monitor.Add({name, target.address, target.port, true});
    if (error == ERROR_SUCCESS) return name;
    // Any error other than a name already taken will fail the next names too, so the search stops.
    if (error != ERROR_ALREADY_EXISTS && error != ERROR_DUP_NAME) break;
  }
  // If all 16 names were held by ports printing elsewhere, no Add was made and error is still
  // success, so the failure is reported as ERROR_ALREADY_EXISTS.
  if (status) *status = FailedStatus(error == ERROR_SUCCESS ? ERROR_ALREADY_EXISTS : error);
  return {};
}

QString DeviceUriOfPort(const QString& portName) {
  unsigned long error = 0;
  const std::optional<TcpPort> port = PortMonitor().Config(portName, &error);
  // A port the monitor cannot describe, or one printing LPR, keeps its own name as its URI.
  if (!port || !port->raw) return portName;
  return install::SocketUri(port->address, port->port);
}

install::spooler::Status MovePort(const QString& portName, const SocketTarget& target) {
  const unsigned long error = PortMonitor().Configure({portName, target.address, target.port, true});
  return error == ERROR_SUCCESS ? Ok() : FailedStatus(error);
}

}  // namespace install::win
