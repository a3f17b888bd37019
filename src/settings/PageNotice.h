#pragma once
// What a page action came to, for the window to say: the page logic shows
// nothing itself.
#include <QString>
#include <vector>

#include "protocol/BoxSession.h"

namespace settings {

struct Notice {
  enum class Kind {
    Refused,  // the input cannot be used, or the answer is bad news: a warning
    Failed,   // a command did not work: reply says how, text is the page's words for it
    Done,     // the box took it; text says what now: information
    Told,     // a plain answer to what the user asked
  };
  Kind kind;
  QString text;
  protocol::Reply reply{protocol::Outcome::Ok, {}, {}};

  static Notice Refusal(const QString& text) { return {Kind::Refused, text}; }
  static Notice Failure(const protocol::Reply& reply, const QString& text = {}) { return {Kind::Failed, text, reply}; }
  static Notice Success(const QString& text) { return {Kind::Done, text}; }
  static Notice Answer(const QString& text) { return {Kind::Told, text}; }
};

// In the order they arose; the window says them in that order.
using Notices = std::vector<Notice>;

}  // namespace settings
