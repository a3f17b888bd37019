#pragma once
// What a step after the queue (a port check, a test page, opening a tool,
// moving queues) came to: ok, or what the user is told.
#include <QString>

namespace install {

struct ActionResult {
  bool ok = false;
  QString message;  // what happened, or why it did not
};

}  // namespace install
