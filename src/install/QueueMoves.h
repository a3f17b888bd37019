#pragma once
// The queues that print to a box, and moving them when the box's address
// changes.
#include <QString>
#include <vector>

#include "install/ActionResult.h"

namespace install {

// The queues that print to the box at ip over a raw TCP port (socket://ip:PORT).
struct QueueAtAddress {
  QString name;
  QString info;
  int port = 0;
};
std::vector<QueueAtAddress> QueuesPrintingTo(const QString& ip);

// Points every queue that prints to socket://oldIp:PORT at newIp, the same
// port and options, and gives every queue that follows its box from oldIp
// (ruze3://SERIAL/PORT?host=oldIp) the new address as its hint, serial and
// port kept; for a user the spooler refuses, through the desktop's printer
// administration service. ok when every one was moved (message names those
// that were not, with the reasons).
ActionResult MoveQueues(const QString& oldIp, const QString& newIp);

}  // namespace install
