/*
 * Runs one ask over a list of targets on two worker pools: one for addresses over TCP, one for
 * serials through a broker session made for the run. Each worker pushes a Delivery into the
 * hand-off, whose callback runs Deliver on the owning thread. Deliver emits the per-box signals
 * and counts thread-ended markers from both pools. Once it has counted every thread, it joins the
 * pools, closes the session and emits finished.
 */
#include "fleet/FleetRun.h"

#include "fleet/AskBox.h"
#include "fleet/BoxTarget.h"
#include "links/net/NetLink.h"
#include "util/HandOff.h"

namespace fleet {

struct FleetRun::Delivery {
  // A default Delivery is the thread-ended marker that the pools' end callback pushes.
  enum class Kind { Status, Apply, ThreadEnded } kind = Kind::ThreadEnded;
  int index = -1;
  BoxStatus status;
  ApplyResult apply;
};

FleetRun::FleetRun(QObject *parent)
    : QObject(parent), handOff_(std::make_unique<util::HandOff<Delivery>>([this](Delivery &d) { Deliver(d); })) {}

FleetRun::~FleetRun() {
  // The boxes in flight end at once: the join waits for closed sockets only.
  Cancel();
  pool_.Join();
  brokerPool_.Join();
  CloseBrokerSession();
}

void FleetRun::CloseBrokerSession() {
  if (brokerSession_) brokerSession_->Close();
  brokerSession_.reset();
}

bool FleetRun::Begin(const QStringList &addresses) {
  if (running_) return false;
  pool_.Join();  // the threads of the last run have all said they ended
  brokerPool_.Join();
  // Drops deliveries left over from the last run so none reach this one.
  handOff_->Discard();
  addresses_ = addresses;
  // Each run gets a fresh cancellation; workers of an earlier, cancelled run keep their own.
  cancel_ = std::make_shared<platform::Cancellation>();
  done_ = 0;
  threadsEnded_ = 0;
  running_ = true;
  return true;
}

bool FleetRun::StartStatus(const QStringList &addresses, bool withAddresses) {
  if (!Begin(addresses)) return false;
  AskEveryBox([withAddresses, cancel = cancel_](std::shared_ptr<protocol::Link> link, Delivery &d) {
    d.kind = Delivery::Kind::Status;
    d.status = AskStatus(std::move(link), withAddresses, *cancel);
  });
  return true;
}

bool FleetRun::StartApply(const QStringList &addresses, const FleetSetting &setting) {
  if (!Begin(addresses)) return false;
  AskEveryBox([setting, cancel = cancel_](std::shared_ptr<protocol::Link> link, Delivery &d) {
    d.kind = Delivery::Kind::Apply;
    d.apply = ApplySetting(std::move(link), setting, *cancel);
  });
  return true;
}

void FleetRun::AskEveryBox(std::function<void(std::shared_ptr<protocol::Link>, Delivery &)> ask) {
  // The workers' own copies: the places in the run's list of each kind.
  std::vector<int> byAddress, bySerial;
  QList<QByteArray> serials;
  for (int i = 0; i < addresses_.size(); ++i) {
    if (const auto serial = SerialOf(addresses_[i])) {
      bySerial.push_back(i);
      serials << serial->toUtf8();
    } else {
      byAddress.push_back(i);
    }
  }
  // The workers capture copies rather than the members, which a later Begin replaces.
  const QStringList list = addresses_;
  auto *handOff = handOff_.get();
  const auto threadEnded = [handOff] { handOff->Push(Delivery{}); };
  // Made only when some target is a serial; all broker workers share it.
  if (!bySerial.empty()) brokerSession_ = std::make_shared<links::BrokerSession>(broker_, serials, inFlight_);
  pool_.Start(
      byAddress.size(), parallel_,
      [list, byAddress, ask, handOff](std::size_t i) {
        Delivery d;
        d.index = byAddress[i];
        ask(std::make_shared<links::NetLink>(list[d.index]), d);
        handOff->Push(std::move(d));
      },
      threadEnded);
  brokerPool_.Start(
      bySerial.size(), inFlight_,
      [serials, bySerial, ask, handOff, session = brokerSession_](std::size_t i) {
        Delivery d;
        d.index = bySerial[i];
        ask(std::make_shared<links::BrokerBoxLink>(session, serials[qsizetype(i)]), d);
        handOff->Push(std::move(d));
      },
      threadEnded);
  // With no targets, no worker delivers anything, so a marker is delivered here directly and
  // counted against the pools' threads.
  if (list.isEmpty()) {
    Delivery none;
    Deliver(none);
  }
}

void FleetRun::Cancel() {
  pool_.Cancel();
  brokerPool_.Cancel();
  cancel_->Cancel();
}

void FleetRun::Deliver(Delivery &d) {
  // Deliveries that arrive when no run is going are dropped.
  if (!running_) return;
  // A thread-ended marker has index -1 and so no address.
  const QString address = d.index >= 0 ? addresses_.value(d.index) : QString();
  switch (d.kind) {
    case Delivery::Kind::Status:
      ++done_;
      Q_EMIT statusArrived(d.index, address, d.status);
      Q_EMIT progress(done_, Total());
      return;
    case Delivery::Kind::Apply:
      ++done_;
      Q_EMIT applyArrived(d.index, address, d.apply);
      Q_EMIT progress(done_, Total());
      return;
    case Delivery::Kind::ThreadEnded:
      if (++threadsEnded_ < pool_.Threads() + brokerPool_.Threads()) return;
      break;
  }
  // Every thread has ended; no later delivery belongs to this run.
  pool_.Join();
  brokerPool_.Join();
  CloseBrokerSession();
  // Cleared before finished, so a slot on finished can start the next run.
  running_ = false;
  Q_EMIT finished(cancel_->Cancelled());
}

}  // namespace fleet
