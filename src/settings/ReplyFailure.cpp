/*
 * Turns a failed protocol reply into what the user sees: a warning with the reply's message or the
 * page's text, or the general error report, depending on the outcome.
 */
#include "settings/ReplyFailure.h"

#include "util/ErrorReport.h"
#include "util/MsgDlg.h"

namespace settings {

void TellFailure(const protocol::Reply &reply, const QString &pageText) {
  using protocol::Outcome;
  switch (reply.outcome) {
  case Outcome::Ok:
    return;
  case Outcome::NotConnected:
    util::MSGDLG(util::kMsgWarning, QString(), reply.message);
    return;
  // An empty pageText falls back to the reply's own message.
  case Outcome::NoReply:
  case Outcome::BadReply:
    util::MSGDLG(util::kMsgWarning, QString(),
                 pageText.isEmpty() ? reply.message : pageText);
    return;
  case Outcome::Closed:
  case Outcome::LinkFailed:
  case Outcome::ReplyTooLong:
  case Outcome::RequestTooLong:
  case Outcome::Busy:
    // The general error report, as for any error the user did not cause.
    util::ReportError(util::AppError(reply.message));
    return;
  }
}

} // namespace settings
