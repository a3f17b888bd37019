#pragma once
// Asking several boxes for their serial numbers at once: a few threads of
// its own, each question bounded by the search's end, and cut the moment the
// search has its answer. A box that stays silent holds one thread until
// then, never the others: an answering box is heard as soon as it answers.
// The owner hears of answers through a descriptor, so it can wait for them
// beside the announcements.
#include <QString>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "links/net/BoxSerial.h"
#include "platform/Cancellation.h"
#include "util/HandOff.h"

namespace discovery {

class SerialQuestions {
 public:
  using Ask = std::function<links::SerialProbe(const QString& address, const links::SerialAsk& bounds)>;
  // At most `threads` questions at a time; none goes on after deadline.
  SerialQuestions(Ask ask, std::chrono::steady_clock::time_point deadline, int threads);
  // Cuts what is still asked and joins the threads.
  ~SerialQuestions();
  SerialQuestions(const SerialQuestions&) = delete;
  SerialQuestions& operator=(const SerialQuestions&) = delete;

  // Asks the box at address, unless it is being asked or waits its turn.
  // Boxes never asked go before those asked again.
  void Put(const QString& address, bool askedBefore = false);
  // The answers that came since the last call, in the order they came.
  std::vector<std::pair<QString, links::SerialProbe>> TakeAnswers();
  // Readable while answers wait; TakeAnswers makes it unreadable again.
  int AnsweredFd() const { return answered_.Fd(); }
  // True while a question for address waits or runs.
  bool Pending(const QString& address);
  // Ends every question now: they come back unanswered, nothing more is asked.
  void Cut();

 private:
  void Work();

  Ask ask_;
  links::SerialAsk bounds_;
  int most_;
  platform::Cancellation cut_;
  util::WakeCounter answered_;
  std::mutex m_;
  std::condition_variable work_;
  std::deque<QString> fresh_, again_;
  std::set<QString> pending_;
  std::vector<std::pair<QString, links::SerialProbe>> answers_;
  int idle_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace discovery
