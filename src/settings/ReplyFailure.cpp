#include "settings/ReplyFailure.h"

#include "util/ErrorReport.h"
#include "util/MsgDlg.h"

namespace settings {

void TellFailure(const protocol::Reply& reply, const QString& pageText) {
  using protocol::Outcome;
  switch (reply.outcome) {
    case Outcome::Ok:
      return;
    case Outcome::NotConnected:
      SFunc::MSGDLG(SFunc::kMsgWarning, QString(), reply.message);
      return;
    case Outcome::NoReply:
    case Outcome::BadReply:
      SFunc::MSGDLG(SFunc::kMsgWarning, QString(), pageText.isEmpty() ? reply.message : pageText);
      return;
    case Outcome::Closed:
    case Outcome::LinkFailed:
    case Outcome::ReplyTooLong:
    case Outcome::RequestTooLong:
    case Outcome::Busy:
      // The general error report, as for any error the user did not cause.
      SFunc::ReportError(SFunc::AppError(reply.message));
      return;
  }
}

}  // namespace settings
