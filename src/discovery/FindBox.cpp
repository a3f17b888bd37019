#include "discovery/FindBox.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "discovery/AnnouncementWait.h"

namespace discovery {

namespace {

using Outcome = BoxFound::Outcome;
using Probe = links::SerialProbe;

BoxFound Found(const QString& address, const QString& serial) { return {Outcome::Found, address, serial, {}}; }

}  // namespace

BoxFound FindBox(const BoxSearch& search) {
  std::function<Probe(const QString&)> ask = search.askSerial;
  if (!ask) ask = [](const QString& address) { return links::AskBoxSerial(address); };
  std::unordered_set<std::string> others;  // boxes that answered with another serial, or none
  if (!search.askFirst.isEmpty()) {
    const Probe there = ask(search.askFirst);
    if (search.serial.isEmpty()) {
      switch (there.outcome) {
        case Probe::Outcome::Serial:
          return Found(search.askFirst, there.serial);
        case Probe::Outcome::NoSerial:
          return {Outcome::NoSerial, search.askFirst, {}, {}};
        case Probe::Outcome::NoAnswer:
          return {Outcome::NoAnswer, search.askFirst, {}, {}};
      }
    }
    if (there.outcome == Probe::Outcome::Serial && there.serial == search.serial)
      return Found(search.askFirst, there.serial);
    if (there.Answered()) others.insert(search.askFirst.toStdString());
  }
  if (search.serial.isEmpty()) return {};

  BoxFound found;
  // Boxes that announced themselves and have not answered since, each with
  // when it last did not answer: the latest is the one reported.
  std::unordered_map<std::string, unsigned long long> silent;
  unsigned long long asked = 0;
  std::string error;
  const bool listened = ListenForBoxes(
      search.listen,
      [&](const AnnouncedBox& box) {
        if (others.count(box.address)) return false;
        const QString address = QString::fromStdString(box.address);
        const Probe reported = ask(address);
        if (!reported.Answered()) {
          // Still starting, perhaps: asked again at its next announcement.
          silent[box.address] = ++asked;
          return false;
        }
        silent.erase(box.address);
        if (reported.outcome == Probe::Outcome::Serial && reported.serial == search.serial) {
          found = Found(address, reported.serial);
          return true;
        }
        others.insert(box.address);
        return false;
      },
      &error, search.carryOn, Heard::Every);
  if (!listened) return {Outcome::CannotListen, {}, {}, QString::fromStdString(error)};
  if (found.outcome == Outcome::Found) return found;
  if (!silent.empty()) {
    const auto latest = std::max_element(silent.begin(), silent.end(),
                                         [](const auto& a, const auto& b) { return a.second < b.second; });
    return {Outcome::NoAnswer, QString::fromStdString(latest->first), {}, {}};
  }
  return {};
}

}  // namespace discovery
