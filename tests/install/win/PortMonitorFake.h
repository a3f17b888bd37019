#pragma once
// Stands in for the standard TCP/IP port monitor, which Wine lacks: each
// port it adds is a local port of Wine's spooler of that name, whose jobs
// Wine pipes to the address and port the port was given (bash's /dev/tcp),
// so what the spooler prints reaches a socket as it would through the real
// monitor. Records the requests it had.
#include <windows.h>
// winspool.h needs windows.h first.
#include <winspool.h>

#include <QString>
#include <QStringList>
#include <map>

#include "install/win/TcpPortMonitor.h"

namespace testsupport {

// A port of Wine's spooler through its local port monitor (XcvData
// "AddPort"); true when it is there, made now or before.
inline bool AddLocalPort(const QString& name) {
  HANDLE xcv = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
  if (!::OpenPrinterW(const_cast<wchar_t*>(L",XcvMonitor Local Port"), &xcv, &defaults)) return false;
  const std::wstring w = name.toStdWString();
  DWORD needed = 0, status = 0;
  const BOOL sent = ::XcvDataW(xcv, L"AddPort", reinterpret_cast<PBYTE>(const_cast<wchar_t*>(w.c_str())),
                               DWORD((w.size() + 1) * sizeof(wchar_t)), nullptr, 0, &needed, &status);
  ::ClosePrinter(xcv);
  return sent && (status == ERROR_SUCCESS || status == ERROR_ALREADY_EXISTS);
}

// Wine sends the jobs of port name to address:port from now on.
inline bool PipePortTo(const QString& name, const QString& address, int port) {
  const std::wstring value =
      QStringLiteral("|bash -c 'exec cat >/dev/tcp/%1/%2'").arg(address).arg(port).toStdWString();
  const std::wstring portName = name.toStdWString();
  return ::RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Wine\\Printing\\Spooler", portName.c_str(), REG_SZ,
                           value.c_str(), DWORD((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

class PortMonitorFake final : public install::win::TcpPortMonitor {
 public:
  PortMonitorFake() : before_(install::win::SetPortMonitor(this)) {}
  ~PortMonitorFake() override { install::win::SetPortMonitor(before_); }
  PortMonitorFake(const PortMonitorFake&) = delete;
  PortMonitorFake& operator=(const PortMonitorFake&) = delete;

  unsigned long Add(const install::win::TcpPort& port) override {
    calls << QStringLiteral("AddPort %1 %2:%3").arg(port.name, port.address).arg(port.port);
    if (refuse) return refuse;
    if (ports.count(port.name)) return ERROR_ALREADY_EXISTS;
    if (!AddLocalPort(port.name) || !PipePortTo(port.name, port.address, port.port)) return ERROR_GEN_FAILURE;
    ports[port.name] = port;
    return ERROR_SUCCESS;
  }
  unsigned long Configure(const install::win::TcpPort& port) override {
    calls << QStringLiteral("ConfigPort %1 %2:%3").arg(port.name, port.address).arg(port.port);
    if (refuse) return refuse;
    if (!ports.count(port.name)) return ERROR_UNKNOWN_PORT;
    if (!PipePortTo(port.name, port.address, port.port)) return ERROR_GEN_FAILURE;
    ports[port.name] = port;
    return ERROR_SUCCESS;
  }
  std::optional<install::win::TcpPort> Config(const QString& name, unsigned long* error) override {
    const auto found = ports.find(name);
    if (found == ports.end()) {
      *error = ERROR_UNKNOWN_PORT;
      return std::nullopt;
    }
    *error = ERROR_SUCCESS;
    return found->second;
  }

  std::map<QString, install::win::TcpPort> ports;  // what the monitor holds, by name
  QStringList calls;                               // AddPort and ConfigPort as asked
  unsigned long refuse = 0;                        // every change refused with this code when set

 private:
  install::win::TcpPortMonitor* before_;
};

}  // namespace testsupport
