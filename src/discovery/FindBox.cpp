#include "discovery/FindBox.h"

#include <map>
#include <optional>
#include <set>

#include "discovery/AnnouncementWait.h"
#include "discovery/SerialQuestions.h"
#include "platform/SocketApi.h"

namespace discovery {

namespace {

using Outcome = BoxFound::Outcome;
using Probe = links::SerialProbe;
using Clock = std::chrono::steady_clock;

// Questions at once: enough that a few silent boxes leave room for the
// others, few enough for a small computer and a busy network.
constexpr int kQuestionsAtOnce = 8;
// How long a box found elsewhere waits for the answer from askFirst, which
// goes first when it reports the serial. A box that answers at all answers
// well within this.
constexpr std::chrono::milliseconds kFirstGoesFirst{3000};

BoxFound Found(const QString& address, const Probe& probe) {
  BoxFound f{Outcome::Found, address, probe.serial, {}};
  f.hardwareAddress = probe.hardwareAddress;
  f.systemInfo = probe.systemInfo;
  return f;
}

SerialQuestions::Ask AskWith(const std::function<Probe(const QString&)>& seam) {
  if (!seam)
    return [](const QString& address, const links::SerialAsk& bounds) { return links::AskBoxSerial(address, bounds); };
  return [seam](const QString& address, const links::SerialAsk&) { return seam(address); };
}

// Only the box at askFirst, no serial wanted: what it reports.
BoxFound AskOnly(const QString& address, const SerialQuestions::Ask& ask) {
  const Probe there = ask(address, {});
  switch (there.outcome) {
    case Probe::Outcome::Serial:
      return Found(address, there);
    case Probe::Outcome::NoSerial:
      return {Outcome::NoSerial, address, {}, {}};
    case Probe::Outcome::NoAnswer:
      break;
  }
  return {Outcome::NoAnswer, address, {}, {}};
}

// What the search knows so far, from the answers as they come.
class Search {
 public:
  Search(const BoxSearch& wanted, Clock::time_point started) : wanted_(wanted), started_(started) {}

  bool Decided() const { return decided_.has_value(); }
  bool FirstPending() const { return firstPending_; }

  void Take(const QString& address, const Probe& probe) {
    if (Decided()) return;
    const bool matches = probe.outcome == Probe::Outcome::Serial && probe.serial == wanted_.serial;
    if (address == wanted_.askFirst) {
      // Where the queue says the box is, its serial alone is enough: at the
      // first answer, or at a later one after a restart announced it.
      firstPending_ = false;
      if (matches) {
        decided_ = Found(address, probe);
        return;
      }
      if (probe.Answered()) others_.insert(address);
      Settle();
      return;
    }
    if (!probe.Answered()) {
      // Still starting, perhaps: asked again at its next announcement.
      silent_[address] = ++asked_;
      return;
    }
    silent_.erase(address);
    others_.insert(address);
    if (!matches) return;
    const bool checked = wanted_.hardwareAddressNeeded || !wanted_.hardwareAddress.isEmpty();
    if (checked && (wanted_.hardwareAddress.isEmpty() ||
                    probe.hardwareAddress.compare(wanted_.hardwareAddress, Qt::CaseInsensitive) != 0)) {
      passedOver_ << address + QLatin1Char(' ') + (probe.hardwareAddress.isEmpty() ? "-" : probe.hardwareAddress);
      return;
    }
    if (!elsewhere_) elsewhere_ = Found(address, probe);
    Settle();
  }

  // A box found elsewhere is taken once askFirst has had its chance.
  void Settle() {
    if (Decided() || !elsewhere_) return;
    if (!firstPending_ || Clock::now() - started_ >= kFirstGoesFirst) decided_ = elsewhere_;
  }

  // Whether an announcing box is to be asked (and how).
  enum class Ask { No, First, Again };
  Ask ShouldAsk(const AnnouncedBox& box) {
    const QString address = QString::fromStdString(box.address);
    if (Decided() || others_.count(address) || (address == wanted_.askFirst && firstPending_)) return Ask::No;
    // The announcement names the box: another serial is not it.
    if (!box.announced.serial.isEmpty() && box.announced.serial != wanted_.serial) {
      others_.insert(address);
      return Ask::No;
    }
    return silent_.count(address) ? Ask::Again : Ask::First;
  }

  BoxFound Result() {
    Settle();
    BoxFound out;
    if (decided_)
      out = *decided_;
    else if (elsewhere_)
      out = *elsewhere_;
    else if (!silent_.empty()) {
      auto latest = silent_.begin();
      for (auto it = silent_.begin(); it != silent_.end(); ++it)
        if (it->second > latest->second) latest = it;
      out = {Outcome::NoAnswer, latest->first, {}, {}};
    }
    out.passedOver = passedOver_;
    return out;
  }

 private:
  const BoxSearch& wanted_;
  Clock::time_point started_;
  bool firstPending_ = !wanted_.askFirst.isEmpty();
  std::optional<BoxFound> decided_, elsewhere_;
  std::set<QString> others_;  // answered with another serial or none, or announced another: never asked again
  std::map<QString, unsigned long long> silent_;  // announced, asked, not answered: when last asked
  unsigned long long asked_ = 0;
  QStringList passedOver_;
};

}  // namespace

BoxFound FindBox(const BoxSearch& search) {
  const SerialQuestions::Ask ask = AskWith(search.askSerial);
  if (search.serial.isEmpty()) return search.askFirst.isEmpty() ? BoxFound{} : AskOnly(search.askFirst, ask);

  const auto started = Clock::now();
  SerialQuestions questions(ask, started + search.listen, kQuestionsAtOnce);
  Search state(search, started);
  if (!search.askFirst.isEmpty()) questions.Put(search.askFirst);
  for (const QString& address : search.askAlso)
    if (address != search.askFirst) questions.Put(address);
  const auto takeAnswers = [&] {
    for (const auto& [address, probe] : questions.TakeAnswers()) state.Take(address, probe);
    state.Settle();
  };
  std::string error;
  const bool listened = ListenForBoxes(
      search.listen,
      [&](const AnnouncedBox& box) {
        takeAnswers();
        switch (state.ShouldAsk(box)) {
          case Search::Ask::No:
            break;
          case Search::Ask::First:
            questions.Put(QString::fromStdString(box.address));
            break;
          case Search::Ask::Again:
            questions.Put(QString::fromStdString(box.address), true);
            break;
        }
        return state.Decided();
      },
      &error,
      [&] {
        takeAnswers();
        if (state.Decided()) return false;
        return !search.carryOn || search.carryOn();
      },
      Heard::Every, questions.AnsweredFd());
  // Without the announcements, the box where it is expected may still answer.
  while (!listened && !state.Decided() && state.FirstPending()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(started + search.listen - Clock::now());
    platform::sock::PollFd p{questions.AnsweredFd(), POLLIN, 0};
    if (left.count() <= 0 || platform::sock::Poll(&p, 1, int(left.count())) == 0) break;
    takeAnswers();
  }
  questions.Cut();
  takeAnswers();
  if (!listened) {
    BoxFound out = state.Result();
    if (out.outcome == Outcome::Found) return out;
    return {Outcome::CannotListen, {}, {}, QString::fromStdString(error)};
  }
  return state.Result();
}

}  // namespace discovery
