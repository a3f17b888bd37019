#pragma once
// The standard TCP/IP port monitor's requests: XcvData on
// ",XcvMonitor Standard TCP/IP Port" and ",XcvPort NAME". Behind an
// interface because Wine has no such monitor: the tests stand in for it.
// Called on the spooler thread only.
#include <QString>
#include <optional>

namespace install::win {

struct TcpPort {
  QString name;     // the port's name, e.g. IP_192.168.1.20_9100
  QString address;  // the box's IPv4 address
  int port = 0;     // the printer's raw TCP port on the box
  bool raw = true;  // RAW protocol (false: LPR)
};

class TcpPortMonitor {
 public:
  virtual ~TcpPortMonitor() = default;
  // "AddPort": a new port printing RAW to address:port. 0, or the system's
  // error code (ERROR_ALREADY_EXISTS for a name taken).
  virtual unsigned long Add(const TcpPort& port) = 0;
  // "ConfigPort": the port prints to another address and port, its name kept.
  virtual unsigned long Configure(const TcpPort& port) = 0;
  // "GetConfigInfo": how the port named so is set; nullopt with *error set
  // when it is no standard TCP/IP port (or none at all).
  virtual std::optional<TcpPort> Config(const QString& name, unsigned long* error) = 0;
};

// The system's monitor, or the one a test set.
TcpPortMonitor& PortMonitor();
// Returns the one set before; nullptr goes back to the system's.
TcpPortMonitor* SetPortMonitor(TcpPortMonitor* monitor);

}  // namespace install::win
