#pragma once
// The spooler's queues on this computer: making one (for a user the spooler
// refuses, through the desktop's printer administration service), and
// finding the one a printer or a name already has.
//
// Every function runs its libcups calls on the spooler thread and waits for
// them: call it off the window's thread (a request's, or a command line's).
#include <QString>
#include <functional>
#include <optional>
#include <utility>

#include "install/Spooler.h"
#include "platform/Cancellation.h"

namespace install {

struct QueueResult {
  bool ok = false;
  QString queueName;  // the queue made (or that would have been made)
  QString reason;     // the spooler's reason on failure, ready to show
  bool denied = false;
  // The spooler refused this user, and the desktop's printer administration
  // service was asked (it made the queue when ok).
  bool throughAdminService = false;
  // Cancelled while another install on this computer was picking its
  // name: nothing was asked of the spooler.
  bool cancelled = false;
};

// Makes the queue request.name asks for, as lpadmin -E makes one: the
// device URI, the driver (ppd-name, "raw", or a PPD file), the description
// and the location; accepting, idle, not shared, retrying jobs. An existing
// queue is never changed: the name gets a "_2", "_3"... suffix. Returns at
// once with the spooler's reason when it refuses. While another install on
// this computer picks its name, waits (waiting(true), then waiting(false))
// until cancel; once the spooler is asked, its answer is waited for.
QueueResult MakeQueue(install::spooler::QueueRequest request,
                      const platform::Cancellation& cancel = platform::Cancellation::Never(),
                      const std::function<void(bool waiting)>& waiting = {});

// The location text of a printer on a box: "NAME (ADDRESS)", or
// "Print server ADDRESS" when the box's name is not known.
QString BoxLocation(const QString& boxName, const QString& address);

// True when a queue is named exactly name or carries it as description,
// asked afresh on every call; false when the spooler cannot be asked.
bool IsPrinterNameTaken(const QString& name);
// The queue for a printer name (queue name or description); empty if none.
QString FindQueueFor(const QString& name);
// The first queue that already prints to the printer at ip:port (its device
// URI names the same address and port, with or without options, or follows
// the box of that serial, or the box at that address, to that port), as
// {queue name, description};
// nullopt when none does or the spooler cannot be asked.
std::optional<std::pair<QString, QString>> QueueForPrinter(const QString& ip, int port, const QString& serial = {});

}  // namespace install
