#pragma once
// Waiting inside the backend for the box a job is for, as the spooler's own
// network backends wait for their printer: a box that is off or on its way
// to a new address holds the job rather than using up the spooler's retries
// (which end in an aborted job). Each search is bounded; the wait ends when
// the box answers, or when the spooler ends the backend (SIGTERM, left to
// its default action while nothing of the job has been sent).
#include <chrono>
#include <string>

namespace backend {

struct BoxWaitTimes {
  std::chrono::milliseconds listen{15000};  // one search among the announcements
  std::chrono::milliseconds pause{5000};    // at least this long from one search to the next
};

// The address of the box with that serial: first where it was last found
// (cachePath, may be empty), then uriHost, then among the boxes announcing
// themselves, again and again. Reports to the spooler on standard error.
std::string WaitForBox(const std::string& serial, const std::string& uriHost, const std::string& cachePath,
                       const BoxWaitTimes& times);

}  // namespace backend
