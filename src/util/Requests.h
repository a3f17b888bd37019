#pragma once
// Work a window starts and does not wait for. Each piece runs on a thread of
// its own; what it reports on the way, and its result, come back to the
// thread that made the Requests as calls, in the order they were made,
// whenever that thread's event loop runs. Destroying the Requests (its
// window going) drops whatever has not been delivered; the threads finish
// on their own and nothing joins them. Ending work early is the work's own
// business: it watches a platform::Cancellation its starter keeps.
#include <QSocketNotifier>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace util {

class Requests {
 public:
  // Hands a call to the owner's thread, from the work's thread.
  using ToOwner = std::function<void(std::function<void()>)>;

  Requests();
  ~Requests();
  Requests(const Requests &) = delete;
  Requests &operator=(const Requests &) = delete;

  // Runs work off this thread and then done(result) on it. An exception
  // that leaves work is reported here as the general error report does,
  // and done gets a default Result.
  template <class Result>
  void Start(std::function<Result(const ToOwner &)> work, std::function<void(Result &)> done) {
    auto result = std::make_shared<std::optional<Result>>();
    StartThread([work = std::move(work), result](const ToOwner &toOwner) { result->emplace(work(toOwner)); },
                [done = std::move(done), result] {
                  if (!result->has_value()) result->emplace();
                  done(**result);
                });
  }
  // Pieces started and not yet delivered.
  int Running() const { return running_; }

  // At exit, once the work was cancelled: waits up to ms for every worker
  // thread of the process to end; false when some did not.
  static bool WaitForWorkersToEnd(int ms);

 private:
  void StartThread(std::function<void(const ToOwner &)> body, std::function<void()> ended);
  void DeliverAll();

  struct Shared;  // the queue the workers fill
  std::shared_ptr<Shared> shared_;
  std::unique_ptr<QSocketNotifier> notifier_;
  int running_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace util
