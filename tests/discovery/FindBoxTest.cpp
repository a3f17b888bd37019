// Finding a box by its serial, with the boxes' answers made up and their
// announcements real datagrams on the discovery port (loopback only).
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QMap>
#include <QUdpSocket>
#include <chrono>
#include <deque>

#include "HandFrame.h"
#include "QStringPrint.h"
#include "discovery/FindBox.h"

using namespace std::chrono_literals;
using discovery::BoxFound;
using links::SerialProbe;
using Outcome = BoxFound::Outcome;

namespace {

SerialProbe Serial(const char* s) { return {SerialProbe::Outcome::Serial, QString::fromLatin1(s)}; }
const SerialProbe kNoSerial{SerialProbe::Outcome::NoSerial, {}};
const SerialProbe kSilent{};

// Announces each address from itself to the discovery port, at most every 50 ms.
struct Announcers {
  QStringList addresses;
  std::chrono::steady_clock::time_point last{};
  void Tick() {
    if (std::chrono::steady_clock::now() - last < 50ms) return;
    last = std::chrono::steady_clock::now();
    for (const QString& a : addresses) {
      QUdpSocket s;
      if (!s.bind(QHostAddress(a), 0)) ADD_FAILURE() << "cannot send from " << a.toStdString();
      s.writeDatagram(testframe::HandFrame(R"({"name":"box"})", -1, testframe::Magic::Announcement),
                      QHostAddress(QStringLiteral("127.0.0.1")), 5001);
    }
  }
};

}  // namespace

TEST(FindBox, AsksWhereTheBoxWasThenTheBoxesThatAnnounce) {
  const QString A = QStringLiteral("127.0.8.1"), B = QStringLiteral("127.0.8.2");
  struct Case {
    const char* what;
    const char* serial;  // wanted
    QString askFirst;
    // The last answer repeats. Any other box on this computer answers
    // without a serial: it is not the one sought.
    QMap<QString, std::deque<SerialProbe>> answers;
    QStringList announcing;
    Outcome outcome;
    QString address;
    const char* foundSerial;
    QStringList askedOnce;  // asked exactly once however often they announce
  };
  const Case cases[] = {
      {"found where it was last", "S1", A, {{A, {Serial("S1")}}}, {}, Outcome::Found, A, "S1", {A}},
      {"no serial wanted: the one at the address", "", A, {{A, {Serial("S2")}}}, {B}, Outcome::Found, A, "S2", {A}},
      {"no serial wanted: answered without one", "", A, {{A, {kNoSerial}}}, {}, Outcome::NoSerial, A, "", {A}},
      {"no serial wanted: no answer", "", A, {{A, {kSilent}}}, {}, Outcome::NoAnswer, A, "", {A}},
      {"moved: another box where it was, found announcing",
       "S1",
       A,
       {{A, {Serial("X")}}, {B, {Serial("S1")}}},
       {A, B},
       Outcome::Found,
       B,
       "S1",
       {A, B}},
      {"still starting: found at its next announcement",
       "S1",
       {},
       {{B, {kSilent, Serial("S1")}}},
       {B},
       Outcome::Found,
       B,
       "S1",
       {}},
      {"announced but never answered", "S1", A, {{A, {kSilent}}, {B, {kSilent}}}, {B}, Outcome::NoAnswer, B, "", {A}},
      {"a box without a serial is not it, and asked once",
       "S1",
       {},
       {{B, {kNoSerial}}},
       {B},
       Outcome::NotAnnounced,
       {},
       "",
       {B}},
      {"silent, then another serial: not it",
       "S1",
       {},
       {{B, {kSilent, Serial("X")}}},
       {B},
       Outcome::NotAnnounced,
       {},
       "",
       {}},
      {"nothing announced", "S1", A, {{A, {kSilent}}}, {}, Outcome::NotAnnounced, {}, "", {A}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QMap<QString, std::deque<SerialProbe>> answers = c.answers;
    QMap<QString, int> asked;
    Announcers announcers{c.announcing};
    const BoxFound found = discovery::FindBox({.serial = QString::fromLatin1(c.serial),
                                               .askFirst = c.askFirst,
                                               .listen = 800ms,
                                               .carryOn =
                                                   [&] {
                                                     announcers.Tick();
                                                     return true;
                                                   },
                                               .askSerial =
                                                   [&](const QString& address) {
                                                     ++asked[address];
                                                     if (!answers.contains(address)) return kNoSerial;
                                                     std::deque<SerialProbe>& queue = answers[address];
                                                     const SerialProbe answer = queue.front();
                                                     if (queue.size() > 1) queue.pop_front();
                                                     return answer;
                                                   }});
    EXPECT_EQ(found.outcome, c.outcome);
    EXPECT_EQ(found.address, c.address);
    EXPECT_EQ(found.serial, QString::fromLatin1(c.foundSerial));
    for (const QString& a : c.askedOnce) EXPECT_EQ(asked.value(a), 1) << a.toStdString();
  }
}
