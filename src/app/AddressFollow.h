#pragma once
// What the tool does after new addresses were saved on the box it reaches
// over the network: the addresses take effect when the box restarts, so it
// offers the restart, waits for the box to go and to announce itself again,
// and follows it: the tool's connection and the printer queues made for the
// old address. The services are the window's; a test gives its own.
#include <QString>
#include <chrono>
#include <functional>

#include "links/net/BoxSerial.h"
#include "platform/Cancellation.h"

namespace app {

struct AddressFollowServices {
  std::function<bool(const QString&)> confirm;  // a yes/no question; true for yes
  std::function<void(const QString&)> tell;
  std::function<void(const QString&)> progress;  // what the progress window says now
  std::function<bool()> carryOn;                 // asked while listening; false ends the follow
  // Ends the pauses between questions at once (Cancel, the window closing).
  const platform::Cancellation* cancel = &platform::Cancellation::Never();
  std::function<links::SerialProbe(const QString&)> askSerial;  // the serial the box at an address reports
  std::function<bool()> reboot;                                 // sends the restart command
  std::function<void(const QString&)> connectTo;                // the tool's target address from now on
  std::chrono::milliseconds goneWithin{30000};                  // for the box to stop answering at the old address
  std::chrono::milliseconds backWithin{90000};                  // for it to announce itself again
};

void FollowAddressChange(const QString& oldAddress, const AddressFollowServices& s);

}  // namespace app
