/*
 * Records each message box shown during a test and answers it synchronously from a queued script,
 * installing itself as the presenter for its lifetime.
 */
#include "MessageRecorder.h"

#include <QStringList>

namespace testsupport {

MessageRecorder::MessageRecorder() : previous_(util::SetMessagePresenter(this)) {}

MessageRecorder::~MessageRecorder() { util::SetMessagePresenter(previous_); }

void MessageRecorder::Answer(std::initializer_list<int> results) {
  for (int r : results) script_.push_back(r);
}

// The box is recorded before the hook runs, so the hook sees it as messages().back(); the answer,
// taken from the script's front or kMsgResultOk once the script is empty, reaches the callback
// before Show returns.
void MessageRecorder::Show(int kind, const QString &caption, const QString &text, util::MsgAnswered answered) {
  messages_.push_back({kind, caption, text});
  if (hook_) hook_(messages_.back());
  int r = util::kMsgResultOk;
  if (!script_.empty()) {
    r = script_.front();
    script_.pop_front();
  }
  if (answered) answered(r);
}

std::vector<QString> MessageRecorder::texts() const {
  std::vector<QString> out;
  for (const auto &m : messages_) out.push_back(m.text);
  return out;
}

QString MessageRecorder::Summary() const {
  QStringList lines;
  for (const auto &m : messages_) lines.append(QStringLiteral("%1:%2").arg(m.kind).arg(m.text));
  return lines.join(QLatin1Char('\n'));
}

}  // namespace testsupport
