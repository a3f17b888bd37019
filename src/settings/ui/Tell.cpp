/*
 * Turns command replies and page notices into message boxes. TellFailure picks the box from the
 * reply's outcome: a warning when there is no link, an information box for a cancel, the page's
 * text for a missing or unusable answer, and the general error report for link and size faults.
 * Tell walks the notices in order, and the unconfirmed ones ask whether to refresh. Those
 * confirmation boxes all share one refresh callback, which runs at most once.
 */
#include "settings/ui/Tell.h"

#include <QCoreApplication>
#include <memory>

#include "util/ErrorReport.h"
#include "util/MsgDlg.h"

namespace settings {

namespace {

// The context this file's texts are translated in.
struct Tr {
  // Gives Tr::tr with "Tell" as the translation context.
  Q_DECLARE_TR_FUNCTIONS(Tell)
};

}  // namespace

void TellFailure(const protocol::Reply& reply, const QString& pageText) {
  using protocol::Outcome;
  switch (reply.outcome) {
    case Outcome::Ok:
      return;
    case Outcome::NotConnected:
      util::MSGDLG(util::kMsgWarning, QString(), reply.message);
      return;
    case Outcome::Cancelled:
      // Whoever cancelled learns whether the command had gone out.
      util::MSGDLG(util::kMsgInfo, QString(), reply.message);
      return;
    case Outcome::NoReply:
    case Outcome::BadReply:
      // The page's text wins when it is given; an empty page text falls back to the reply's own
      // message.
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

QString UnconfirmedText(const protocol::Reply& reply) {
  return Tr::tr("%1 The print server may have taken the setting all the same. Refresh to see what it has now?")
      .arg(reply.message);
}

void Tell(const Notices& notices, std::function<void()> refresh) {
  // One refresh at most, however many settings went unanswered.
  auto wanted = std::make_shared<std::function<void()>>(std::move(refresh));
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
      case Notice::Kind::Unconfirmed:
        util::MSGDLG(util::kMsgConfirm, QString(), UnconfirmedText(n.reply), [wanted](int result) {
          // Any answer but OK, or a slot already emptied, leaves refresh unrun.
          if (result != util::kMsgResultOk || !*wanted) return;
          // The slot is emptied before the call, so a second OK on another notice finds nothing to
          // run.
          const std::function<void()> once = std::move(*wanted);
          *wanted = nullptr;
          once();
        });
        break;
    }
  }
}

}  // namespace settings
