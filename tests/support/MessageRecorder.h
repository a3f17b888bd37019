#pragma once
// Stands in for the message boxes in tests: records every (kind, text) and
// answers from a script at once, so no test can hang on a modal box.
#include <QString>
#include <deque>
#include <functional>
#include <vector>

#include "util/MsgDlg.h"

namespace testsupport {

struct RecordedMessage {
  int kind;
  QString caption;
  QString text;
};

class MessageRecorder : public util::MessagePresenter {
 public:
  MessageRecorder();            // installs itself
  ~MessageRecorder() override;  // puts the previous presenter back

  // Answers for the next boxes, in order; when the script is used up, every
  // box is answered with OK (1).
  void Answer(std::initializer_list<int> results);
  // Called for each box after recording it (e.g. to look at the screen).
  void OnShow(std::function<void(const RecordedMessage &)> hook) { hook_ = std::move(hook); }

  void Show(int kind, const QString &caption, const QString &text, util::MsgAnswered answered) override;

  const std::vector<RecordedMessage> &messages() const { return messages_; }
  std::vector<QString> texts() const;
  void Clear() { messages_.clear(); }
  // "kind:text" per box, joined by newlines: one string to compare in tests.
  QString Summary() const;

 private:
  util::MessagePresenter *previous_;
  std::deque<int> script_;
  std::vector<RecordedMessage> messages_;
  std::function<void(const RecordedMessage &)> hook_;
};

}  // namespace testsupport
