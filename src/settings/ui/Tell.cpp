#include "settings/ui/Tell.h"

#include "util/ErrorReport.h"
#include "util/MsgDlg.h"

namespace settings {

void TellFailure(const protocol::Reply& reply, const QString& pageText) {
  using protocol::Outcome;
  switch (reply.outcome) {
    case Outcome::Ok:
    case Outcome::Cancelled:  // whoever ended it knows
      return;
    case Outcome::NotConnected:
      util::MSGDLG(util::kMsgWarning, QString(), reply.message);
      return;
    case Outcome::NoReply:
    case Outcome::BadReply:
      util::MSGDLG(util::kMsgWarning, QString(), pageText.isEmpty() ? reply.message : pageText);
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

void Tell(const Notices& notices) {
  for (const Notice& n : notices) {
    switch (n.kind) {
      case Notice::Kind::Refused:
        util::MSGDLG(util::kMsgWarning, QString(), n.text);
        break;
      case Notice::Kind::Failed:
        TellFailure(n.reply, n.text);
        break;
      case Notice::Kind::Done:
        util::MSGDLG(util::kMsgInfo, QString(), n.text);
        break;
      case Notice::Kind::Told:
        util::MSGDLG(util::kMsgPlain, QString(), n.text);
        break;
    }
  }
}

}  // namespace settings
