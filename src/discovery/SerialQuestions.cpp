/*
 * Runs serial questions on a pool of at most most_ threads, which Put starts only as they are
 * needed. Put queues each address once, with fresh ones ahead of those asked again. Work threads
 * take one address at a time, ask it without holding the lock, then queue the answer and signal
 * answered_, and TakeAnswers drains that queue. Cut sets stopping_ and cancels cut_, which every
 * question shares through bounds_, and the destructor joins the threads afterwards.
 */
#include "discovery/SerialQuestions.h"

namespace discovery {

SerialQuestions::SerialQuestions(Ask ask, std::chrono::steady_clock::time_point deadline, int threads)
    : ask_(std::move(ask)), most_(threads < 1 ? 1 : threads) {
  bounds_.deadline = deadline;
  bounds_.cancel = &cut_;
}

SerialQuestions::~SerialQuestions() {
  Cut();
  for (std::thread& t : threads_) t.join();
}

void SerialQuestions::Put(const QString& address, bool askedBefore) {
  {
    const std::lock_guard<std::mutex> hold(m_);
    if (stopping_ || !pending_.insert(address).second) return;
    (askedBefore ? again_ : fresh_).push_back(address);
    // A thread more only when none waits for work, up to the bound.
    if (idle_ == 0 && int(threads_.size()) < most_) {
      threads_.emplace_back([this] { Work(); });
      return;
    }
  }
  work_.notify_one();
}

std::vector<std::pair<QString, links::SerialProbe>> SerialQuestions::TakeAnswers() {
  // Reset comes before the take, so an answer queued after the take still leaves the descriptor
  // readable.
  answered_.Reset();
  const std::lock_guard<std::mutex> hold(m_);
  return std::exchange(answers_, {});
}

bool SerialQuestions::Pending(const QString& address) {
  const std::lock_guard<std::mutex> hold(m_);
  return pending_.count(address) != 0;
}

void SerialQuestions::Cut() {
  {
    const std::lock_guard<std::mutex> hold(m_);
    if (stopping_) return;
    stopping_ = true;
  }
  cut_.Cancel();
  work_.notify_all();
}

void SerialQuestions::Work() {
  std::unique_lock<std::mutex> hold(m_);
  for (;;) {
    ++idle_;
    work_.wait(hold, [this] { return stopping_ || !fresh_.empty() || !again_.empty(); });
    --idle_;
    if (stopping_) return;
    std::deque<QString>& from = fresh_.empty() ? again_ : fresh_;
    const QString address = from.front();
    from.pop_front();
    hold.unlock();
    const links::SerialProbe probe = ask_(address, bounds_);
    hold.lock();
    pending_.erase(address);
    if (stopping_) return;
    answers_.emplace_back(address, probe);
    answered_.Signal();
  }
}

}  // namespace discovery
