#pragma once
// Answers the installation's questions from a table and records each one
// asked, so a test sees what was asked and what the answers made.
#include <QStringList>
#include <map>

#include "install/InstallPrinter.h"

namespace testsupport {

class QuestionsFake final : public install::InstallQuestions {
 public:
  enum class Asked { PortSilent, QueueExists, OnlyRawQueue, DriverLacksPrograms };

  // The answer to every question of that kind; Yes when not given.
  void Answer(Asked question, install::Answer answer) { answers_[question] = answer; }

  install::Answer PortSilent(const QString& why) override { return Ask(Asked::PortSilent, why); }
  install::Answer QueueExists(const QString& queue, const QString& description) override {
    return Ask(Asked::QueueExists, queue + QLatin1Char(' ') + description);
  }
  install::Answer OnlyRawQueue(const QString& question) override { return Ask(Asked::OnlyRawQueue, question); }
  install::Answer DriverLacksPrograms(const QString& driverName, const QStringList& missing) override {
    return Ask(Asked::DriverLacksPrograms, driverName + QLatin1Char(' ') + missing.join(QLatin1Char(',')));
  }
  void Begins(Step step) override { steps.push_back(step); }

  std::vector<Asked> asked;  // in order
  QStringList texts;         // what each question said
  std::vector<Step> steps;   // the steps begun

 private:
  install::Answer Ask(Asked question, const QString& text) {
    asked.push_back(question);
    texts << text;
    const auto found = answers_.find(question);
    return found == answers_.end() ? install::Answer::Yes : found->second;
  }
  std::map<Asked, install::Answer> answers_;
};

}  // namespace testsupport
