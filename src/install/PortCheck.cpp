/*
 * Tries a TCP connection to the box's printer port within the timeout, returning ok or a
 * user-facing message that includes the socket's own error text.
 */
#include "PortCheck.h"

#include <QCoreApplication>

#include "install/PrinterSetupTexts.h"
#include "platform/TcpSocket.h"

namespace install {

ActionResult CheckPrinterPort(const QString& ip, int port, int timeoutMs, const platform::Cancellation* cancel) {
  platform::TcpSocket socket;
  // Ties the connect to the cancellation so a cancel ends the wait before `timeoutMs` runs out.
  socket.WatchCancel(cancel);
  if (socket.Connect(ip, uint16_t(port), timeoutMs)) return {true, {}};
  return {false,
          PrinterSetupTexts::tr("The printer's port %1:%2 on the print server does not answer (%3). Check that the "
                                "print server is on and reachable, and that a printer is connected to that port.")
              .arg(ip)
              .arg(port)
              .arg(socket.ErrorText())};
}

}  // namespace install
