#pragma once
// Streaming a job to the printer's raw port on the box, as the spooler's
// socket backend does: no overall time for the writes (a printer out of
// paper stops reading; that is reported and waited out), the whole file
// once per copy or a failure, and success only once the printer has taken
// the last byte and closed, or at least taken it.
#include <cstdint>
#include <string>

#include "SideChannel.h"

namespace backend {

struct StreamTimes {
  int stalledMs = 10000;  // no byte taken for this long: reported as stopped
  int closeMs = 30000;    // after the last byte was taken, how long to wait for the close
};

enum class StreamResult {
  Printed,      // every byte taken by the printer's port
  NoPort,       // the port did not take the connection: nothing sent
  Broken,       // the connection broke off or was reset: the job failed
  InputFailed,  // the job could not be read (or a file not read again for a copy)
  Ended,        // SIGTERM ended it
};

// Sends what fd holds to host:port, copies times when it is a file (copies
// > 1 needs a file that can be read again: checked before the first byte).
// When fromStandardInput, SIGTERM is ignored while the filters still write
// (they finish the page); otherwise it ends the stream promptly.
// progress, when given, follows the connection and the bytes for the side
// channel; what the printer sends back goes to the filters (the back channel).
StreamResult StreamJob(int fd, bool fromStandardInput, int copies, const std::string& host, uint16_t port,
                       const StreamTimes& times, StreamProgress* progress = nullptr);

}  // namespace backend
