#include "fleet/FleetRun.h"

#include "fleet/AskBox.h"
#include "util/HandOff.h"

namespace fleet {

struct FleetRun::Delivery {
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
}

bool FleetRun::Begin(const QStringList &addresses) {
  if (running_) return false;
  pool_.Join();  // the threads of the last run have all said they ended
  handOff_->Discard();
  addresses_ = addresses;
  cancel_ = std::make_shared<platform::Cancellation>();
  done_ = 0;
  threadsEnded_ = 0;
  running_ = true;
  return true;
}

bool FleetRun::StartStatus(const QStringList &addresses, bool withAddresses) {
  if (!Begin(addresses)) return false;
  AskEveryBox([withAddresses, cancel = cancel_](const QString &address, Delivery &d) {
    d.kind = Delivery::Kind::Status;
    d.status = AskStatus(address, withAddresses, *cancel);
  });
  return true;
}

bool FleetRun::StartApply(const QStringList &addresses, const FleetSetting &setting) {
  if (!Begin(addresses)) return false;
  AskEveryBox([setting, cancel = cancel_](const QString &address, Delivery &d) {
    d.kind = Delivery::Kind::Apply;
    d.apply = ApplySetting(address, setting, *cancel);
  });
  return true;
}

void FleetRun::AskEveryBox(std::function<void(const QString &, Delivery &)> ask) {
  const QStringList list = addresses_;  // the workers' own copy
  auto *handOff = handOff_.get();
  pool_.Start(
      static_cast<std::size_t>(list.size()), parallel_,
      [list, ask = std::move(ask), handOff](std::size_t i) {
        Delivery d;
        d.index = static_cast<int>(i);
        ask(list[static_cast<qsizetype>(i)], d);
        handOff->Push(std::move(d));
      },
      [handOff] { handOff->Push(Delivery{}); });
  if (list.isEmpty()) {
    Delivery none;
    Deliver(none);
  }
}

void FleetRun::Cancel() {
  pool_.Cancel();
  cancel_->Cancel();
}

void FleetRun::Deliver(Delivery &d) {
  if (!running_) return;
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
      if (++threadsEnded_ < pool_.Threads()) return;
      break;
  }
  // Every thread has ended; no later delivery belongs to this run.
  pool_.Join();
  running_ = false;
  Q_EMIT finished(cancel_->Cancelled());
}

}  // namespace fleet
