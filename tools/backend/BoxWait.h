#pragma once
// Waiting inside the backend for the box a job is for, as the spooler's own
// network backends wait for their printer: a box that is off or on its way
// to a new address holds the job rather than using up the spooler's retries
// (which end in an aborted job). Each search is bounded; the wait ends when
// the box answers, or when the spooler ends the backend (SIGTERM, left to
// its default action while nothing of the job has been sent).
//
// Whom the queue trusts: the box at the URI's host when it reports the
// serial; a box elsewhere only when it reports the serial and the hardware
// address the queue recorded (the URI's mac=, or what the URI's host
// reported the first time it answered). Every move is reported.
#include <chrono>
#include <optional>
#include <string>

#include "links/net/DeviceUri.h"

namespace backend {

struct BoxWaitTimes {
  std::chrono::milliseconds listen{15000};  // one search among the announcements
  std::chrono::milliseconds pause{5000};    // at least this long from one search to the next
  bool once = false;                        // give up after one search (a class's member)
};

struct BoxAt {
  std::string address;
  std::string systemInfo;  // what it answered there (get_system_info)
};

// The queue's box: the URI's host, where it was last found
// for this URI (cachePath, may be empty), or among the boxes announcing
// themselves, again and again. nullopt only with times.once. Reports to the
// spooler on standard error.
// queue is the spooler's name of the queue (its PRINTER), for the address
// cache's entry; empty when the backend runs without one.
std::optional<BoxAt> WaitForBox(const links::DeviceUri& uri, const std::string& queue, const std::string& cachePath,
                                const BoxWaitTimes& times);

}  // namespace backend
