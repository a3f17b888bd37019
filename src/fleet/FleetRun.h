#pragma once
// Asks many boxes at once: the status of each, or one setting to each, at
// most `parallel` boxes at a time, each box on its own session. Results
// arrive one by one on the thread that made the run, through its event
// loop, in the order the boxes answer. Cancel stops starting boxes and ends
// the asking of the boxes in flight at once (their sockets closed); boxes
// not started are sent nothing.
//
// A target is an address, or "@SERIAL" for a box through the broker
// (fleet/BoxTarget.h). The boxes through the broker share one broker
// connection for the run, at most the in-flight bound of requests out at
// once; it unsubscribes and closes when the run ends.
#include <QObject>
#include <QStringList>
#include <cstddef>
#include <functional>
#include <memory>

#include "fleet/BoxRow.h"
#include "fleet/FleetSetting.h"
#include "fleet/WorkerPool.h"
#include "links/mqtt/BrokerSession.h"
#include "platform/Cancellation.h"

namespace util {
template <class T>
class HandOff;
}

namespace fleet {

constexpr int kDefaultParallel = 16;

class FleetRun : public QObject {
  Q_OBJECT
 public:
  explicit FleetRun(QObject *parent = nullptr);
  ~FleetRun() override;  // cancels and waits for the boxes being asked

  void SetParallel(int parallel) { parallel_ = parallel < 1 ? 1 : parallel; }
  int Parallel() const { return parallel_; }
  // The broker of the boxes by serial, and how many requests may be out
  // through it at once; for the runs started from now on.
  void SetBroker(const links::BrokerSettings &settings) { broker_ = settings; }
  const links::BrokerSettings &Broker() const { return broker_; }
  void SetInFlight(int bound) { inFlight_ = bound < 1 ? 1 : bound; }

  // Each starts a run over the targets; false when one is still running.
  bool StartStatus(const QStringList &addresses, bool withAddresses);
  bool StartApply(const QStringList &addresses, const FleetSetting &setting);
  void Cancel();

  bool Running() const { return running_; }
  int Done() const { return done_; }
  int Total() const { return static_cast<int>(addresses_.size()); }

 Q_SIGNALS:
  // index: the address's place in the list the run started with.
  void statusArrived(int index, const QString &address, const fleet::BoxStatus &status);
  void applyArrived(int index, const QString &address, const fleet::ApplyResult &result);
  void progress(int done, int total);
  // Every box started has ended; cancelled when some were never started.
  void finished(bool cancelled);

 private:
  struct Delivery;
  bool Begin(const QStringList &addresses);
  // Runs ask for every address of the run on the pool; each fills in what
  // it learnt, and the delivery goes to this thread.
  void AskEveryBox(std::function<void(std::shared_ptr<protocol::Link>, Delivery &)> ask);
  void Deliver(Delivery &d);
  void CloseBrokerSession();

  int parallel_ = kDefaultParallel;
  int inFlight_ = links::kDefaultInFlight;
  links::BrokerSettings broker_ = links::DefaultBrokerSettings();
  std::shared_ptr<links::BrokerSession> brokerSession_;  // the run's, when it has boxes by serial
  // The run's: shared with its workers, which may outlive a cancelled run
  // by the moment their sockets take to close.
  std::shared_ptr<platform::Cancellation> cancel_ = std::make_shared<platform::Cancellation>();
  QStringList addresses_;
  bool running_ = false;
  int done_ = 0;
  std::size_t threadsEnded_ = 0;
  std::unique_ptr<util::HandOff<Delivery>> handOff_;
  WorkerPool pool_;        // last: its threads end before the hand-off goes
  WorkerPool brokerPool_;  // the boxes by serial, at most the in-flight bound at a time
};

}  // namespace fleet
