#pragma once
// The test page: sent through a queue and followed to its end, so that what
// the user hears is what the spooler did with it.
#include <QString>

#include "install/ActionResult.h"
#include "install/Spooler.h"
#include "platform/Cancellation.h"

namespace install {

// Sends a test page through the queue of printerName (the spooler's own
// test page, or for a raw queue a small text page the printer can print as
// it is) and follows it up to waitMs, polling every kJobPollMs: ok only
// when the spooler reports the job completed; otherwise the spooler's own
// reason and what the user can do. Blocks: run it off a window's thread.
// cancel ends the following early; the page, once sent, stays with the
// spooler, and the text says where it stands.
constexpr int kTestPageWaitMs = 60000;
constexpr int kJobPollMs = 250;
ActionResult PrintTestPage(const QString& printerName, int waitMs = kTestPageWaitMs,
                           const platform::Cancellation& cancel = platform::Cancellation::Never());
// The following alone, for a job already sent. Stopped (a filter failed)
// ends the wait at once: the spooler does not take such a job up again.
ActionResult FollowTestPage(int job, const QString& queue, int waitMs,
                            const platform::Cancellation& cancel = platform::Cancellation::Never());
// What a test page's state means for the user: printed, canceled, aborted,
// stopped, held, or still on its way, each with the spooler's reason.
QString TestPageOutcomeText(const install::spooler::JobInfo& info, int job, const QString& queue);

}  // namespace install
