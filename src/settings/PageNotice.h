#pragma once
// What a page action came to, for the window to say: the page logic shows
// nothing itself.
#include <QString>
#include <vector>

#include "protocol/BoxSession.h"

namespace settings {

struct Notice {
  enum class Kind {
    Refused,      // the input cannot be used, or the answer is bad news: a warning
    Failed,       // a command did not work: reply says how, text is the page's words for it
    Done,         // the box took it; text says what now: information
    Told,         // a plain answer to what the user asked
    Unconfirmed,  // a setting went out and no answer came in time: the box may have taken it
  };
  Kind kind;
  QString text;
  protocol::Reply reply{protocol::Outcome::Ok, {}, {}};

  static Notice Refusal(const QString& text) { return {Kind::Refused, text}; }
  static Notice Failure(const protocol::Reply& reply, const QString& text = {}) { return {Kind::Failed, text, reply}; }
  static Notice Success(const QString& text) { return {Kind::Done, text}; }
  static Notice Answer(const QString& text) { return {Kind::Told, text}; }
  // A setting that failed: one that went out unanswered may still have been
  // taken, which the user learns by a Refresh rather than from "failed".
  static Notice SettingFailure(const protocol::Reply& reply, const QString& text) {
    return {reply.outcome == protocol::Outcome::NoReply ? Kind::Unconfirmed : Kind::Failed, text, reply};
  }
};

// In the order they arose; the window says them in that order.
using Notices = std::vector<Notice>;

}  // namespace settings
