#pragma once
// One box of the fleet as the fleet view and `ruze3-cli fleet` show it, and
// what the last command sent to it came to.
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

#include "protocol/Link.h"

namespace fleet {

// Whether the box answered the last time it was asked.
enum class RowState { NotAsked, Answering, NotAnswering };

struct PrinterOnBox {
  int usb = 0;    // the box's USB port, 0..3
  QString model;  // maker and model, read from the printer's device id
  QString port;   // the TCP port its jobs go to, as the box reports it
};

// What one setting sent to one box came to. Only Answered counts as done.
enum class ApplyOutcome { NotSent, Answered, NotAnswered, Refused };

struct ApplyResult {
  ApplyOutcome outcome = ApplyOutcome::NotSent;
  QString message;             // why it did not take; empty when answered
  bool restartNeeded = false;  // answered, and the setting takes effect after a restart
};

struct BoxRow {
  QString address;
  QString name;
  QString serial;
  QString software;  // the firmware version the box reports
  protocol::LinkKind link = protocol::LinkKind::Network;
  std::vector<PrinterOnBox> printers;
  QString addresses;  // the interfaces' addresses (get_network_info), when asked
  RowState state = RowState::NotAsked;
  QString reason;                      // why the box did not answer (NotAnswering)
  QDateTime lastHeard;                 // its last announcement or answer
  std::optional<ApplyResult> applied;  // the last setting sent to it
};

// What asking one box for its status brought back: the row's fields on Ok.
struct BoxStatus {
  bool ok = false;
  bool cancelled = false;  // the run was cancelled before the box answered: nothing learnt
  QString reason;          // for people, when not ok
  QString name, serial, software, addresses;
  std::vector<PrinterOnBox> printers;
};

}  // namespace fleet
