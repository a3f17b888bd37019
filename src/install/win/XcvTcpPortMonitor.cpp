// The standard TCP/IP port monitor of the Windows spooler, through XcvData.
#include <windows.h>
// winspool.h needs windows.h first.
#include <winspool.h>

#include <atomic>
#include <cstring>

#include "install/win/PrinterHandle.h"
#include "install/win/TcpPortMonitor.h"

namespace install::win {

namespace {

// The monitor's exchange records as its documentation (tcpxcv.h, which
// mingw-w64 lacks) lays them out.
constexpr DWORD kProtocolRaw = 1;
// Used when TcpPort::raw is false.
constexpr DWORD kProtocolLpr = 2;
// Sent whole, with size set to its own sizeof, and filled whole by GetConfigInfo. The array
// lengths bound the names that Copy accepts.
struct PortData1 {
  WCHAR portName[64];
  DWORD version;
  DWORD protocol;
  DWORD size;
  DWORD reserved;
  WCHAR hostAddress[49];
  WCHAR snmpCommunity[33];
  DWORD doubleSpool;
  WCHAR queue[33];
  WCHAR ipAddress[16];
  BYTE reserved2[540];
  DWORD portNumber;
  DWORD snmpEnabled;
  DWORD snmpDevIndex;
};
struct ConfigInfoData1 {
  BYTE reserved[128];
  DWORD version;
};

// Copies the text with its terminator or not at all. For portName[64], a name of 63 characters
// fits, while one of 64 is refused and leaves the field unchanged.
template <size_t N>
bool Copy(WCHAR (&to)[N], const QString& from) {
  const std::wstring w = from.toStdWString();
  if (w.size() >= N) return false;
  std::memcpy(to, w.c_str(), (w.size() + 1) * sizeof(WCHAR));
  return true;
}

// The call's own error, or the status the monitor gave.
unsigned long XcvData(const PrinterHandle& xcv, const wchar_t* command, void* in, DWORD inSize, void* out,
                      DWORD outSize) {
  // A handle that failed to open reports that failure, so Add, Configure and Config each return a
  // single code.
  if (!xcv.handle()) return xcv.error();
  // The call itself failing and the monitor refusing the request are two separate errors; the
  // first comes from GetLastError, the second from status.
  DWORD needed = 0, status = 0;
  if (!::XcvDataW(xcv.handle(), command, static_cast<PBYTE>(in), inSize, static_cast<PBYTE>(out), outSize, &needed,
                  &status))
    return ::GetLastError();
  return status;
}

// Builds a version 1 record for AddPort or ConfigPort. A name or address too long for its field
// gives ERROR_INVALID_PARAMETER before any handle is opened.
unsigned long Send(const wchar_t* command, const QString& object, const TcpPort& port) {
  PortData1 data{};
  data.version = 1;
  data.protocol = port.raw ? kProtocolRaw : kProtocolLpr;
  data.size = sizeof data;
  data.portNumber = DWORD(port.port);
  if (!Copy(data.portName, port.name) || !Copy(data.hostAddress, port.address)) return ERROR_INVALID_PARAMETER;
  // Adding and reconfiguring ports need the administer right on the Xcv object.
  const PrinterHandle xcv(object, SERVER_ACCESS_ADMINISTER);
  return XcvData(xcv, command, &data, sizeof data, nullptr, 0);
}

class XcvTcpPortMonitor final : public TcpPortMonitor {
 public:
  unsigned long Add(const TcpPort& port) override {
    return Send(L"AddPort", QStringLiteral(",XcvMonitor Standard TCP/IP Port"), port);
  }
  unsigned long Configure(const TcpPort& port) override {
    return Send(L"ConfigPort", QStringLiteral(",XcvPort ") + port.name, port);
  }
  std::optional<TcpPort> Config(const QString& name, unsigned long* error) override {
    // Reading a port's settings needs only SERVER_READ. A name with no such port makes the open or
    // XcvData fail, and nullopt comes back.
    const PrinterHandle xcv(QStringLiteral(",XcvPort ") + name, SERVER_READ);
    ConfigInfoData1 in{};
    in.version = 1;
    PortData1 out{};
    const unsigned long e = XcvData(xcv, L"GetConfigInfo", &in, sizeof in, &out, sizeof out);
    if (error) *error = e;
    if (e != ERROR_SUCCESS) return std::nullopt;
    // Ends both strings at their last element, so fromWCharArray stops inside the arrays even when
    // the monitor filled them to the end.
    out.portName[63] = out.hostAddress[48] = 0;
    return TcpPort{QString::fromWCharArray(out.portName), QString::fromWCharArray(out.hostAddress), int(out.portNumber),
                   out.protocol == kProtocolRaw};
  }
};

// The monitor a test set, or nullptr for the system's.
std::atomic<TcpPortMonitor*> g_set{nullptr};

}  // namespace

// The system monitor is built on the first call and kept for the program's life. While a monitor
// is set it takes the system monitor's place, and its owner keeps it.
TcpPortMonitor& PortMonitor() {
  static XcvTcpPortMonitor system;
  TcpPortMonitor* set = g_set.load();
  return set ? *set : system;
}

// Returning the previous pointer lets a test restore what was there before.
TcpPortMonitor* SetPortMonitor(TcpPortMonitor* monitor) { return g_set.exchange(monitor); }

}  // namespace install::win
