// Finding a box by its serial, with the boxes' answers made up and their
// announcements real datagrams on the discovery port (loopback only).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QMap>
#include <chrono>
#include <deque>
#include <mutex>

#include "Boxsim.h"
#include "HandFrame.h"
#include "QStringPrint.h"
#include "discovery/FindBox.h"

using namespace std::chrono_literals;
using discovery::BoxFound;
using links::SerialProbe;
using Outcome = BoxFound::Outcome;

namespace {

// A probe that came back with a serial; the cases build answer queues from it, from kNoSerial,
// kSilent and WithMac.
SerialProbe Serial(const char* s) { return {SerialProbe::Outcome::Serial, QString::fromLatin1(s)}; }
// The answer of a box that replied without a serial; askSerial also returns it for any address the
// case gives no answers for.
const SerialProbe kNoSerial{SerialProbe::Outcome::NoSerial, {}};
// The default probe, used in the cases for a box that did not answer, and expected to give
// Outcome::NoAnswer when no other box is found.
const SerialProbe kSilent{};

// A serial together with the box's hardware address, for the cases that set hardwareAddressNeeded
// and compare against Case::mac.
SerialProbe WithMac(const char* s, const char* mac) {
  return {SerialProbe::Outcome::Serial, QString::fromLatin1(s), QString::fromLatin1(mac)};
}

// One datagram from address to the discovery port on 127.0.0.1. A plain
// socket: Qt's network classes ask the proxy library on a thread of its own,
// which ThreadSanitizer cannot see into.
bool SendFrom(const QString& address, const QByteArray& datagram) {
  // SOCK_CLOEXEC keeps the descriptor out of processes started afterwards, such as the Boxsim
  // children of the next test.
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // Binding the sender to the given loopback address, with port 0, makes that address the
  // datagram's source, which is what the search sees as the announcing box.
  sockaddr_in from{};
  from.sin_family = AF_INET;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(5001);
  // The steps run in order and stop at the first failure; a short send counts as a failure,
  // because sendto must report exactly the datagram's size.
  const bool ok = ::inet_pton(AF_INET, address.toLatin1().constData(), &from.sin_addr) == 1 &&
                  ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr) == 1 &&
                  ::bind(fd, reinterpret_cast<const sockaddr*>(&from), sizeof from) == 0 &&
                  ::sendto(fd, datagram.constData(), size_t(datagram.size()), 0, reinterpret_cast<const sockaddr*>(&to),
                           sizeof to) == datagram.size();
  ::close(fd);
  // The descriptor is closed on every path before the result is returned, so a failed send leaks
  // nothing across the many ticks.
  return ok;
}

// Announces each address from itself to the discovery port, at most every
// 50 ms; an address given as "ADDRESS=SERIAL" names its serial.
struct Announcers {
  // Each entry is either "ADDRESS" or "ADDRESS=SERIAL".
  QStringList addresses;
  // Starts at the clock's epoch, so the first Tick always sends without waiting.
  std::chrono::steady_clock::time_point last{};
  // Called from the search's carryOn on every poll; sending a whole round at most every 50 ms
  // keeps the loopback traffic small, however often the search polls.
  void Tick() {
    if (std::chrono::steady_clock::now() - last < 50ms) return;
    last = std::chrono::steady_clock::now();
    for (const QString& entry : addresses) {
      const QString a = entry.section(QLatin1Char('='), 0, 0), serial = entry.section(QLatin1Char('='), 1);
      const std::string text = serial.isEmpty() ? std::string(R"({"name":"box"})")
                                                : R"({"name":"box","mqtt":{"dvsno":")" + serial.toStdString() + "\"}}";
      // A failed send is recorded as a non-fatal failure and the remaining addresses are still
      // announced.
      if (!SendFrom(a, testframe::HandFrame(QByteArray::fromStdString(text), -1, testframe::Magic::Announcement)))
        ADD_FAILURE() << "cannot send from " << a.toStdString();
    }
  }
};

}  // namespace

// Each case lists what the boxes answer and who announces, then checks the outcome, the address
// and serial found, and how often each box was asked.
TEST(FindBox, AsksWhereTheBoxWasThenTheBoxesThatAnnounce) {
  const QString A = QStringLiteral("127.0.8.1"), B = QStringLiteral("127.0.8.2");
  struct Case {
    const char* what;
    const char* serial;  // wanted
    QString askFirst;
    // The last answer repeats. Any other box on this computer answers
    // without a serial: it is not the one sought.
    QMap<QString, std::deque<SerialProbe>> answers;
    // Addresses that announce during the case, in the Announcers form, so "B=X" announces serial
    // X.
    QStringList announcing;
    // The expected outcome, address and serial follow; an empty address means no box was taken.
    Outcome outcome;
    QString address;
    const char* foundSerial;
    QStringList askedOnce;  // asked exactly once however often they announce
    const char* mac = "";   // the hardware address wanted elsewhere
    bool macNeeded = false;
    // Entries are "ADDRESS HARDWARE-ADDRESS" for boxes with the wanted serial but the wrong
    // hardware address.
    QStringList passedOver = {};
    QStringList askedNever = {};
  };
  // C is used only by the hardware-address case that needs a third box.
  const QString C = QStringLiteral("127.0.8.3");
  // The fields after askedOnce have defaults, so most cases stop there.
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
      {"an announcement naming another serial is not asked",
       "S1",
       {},
       {{B, {Serial("S1")}}},
       {B + "=X"},
       Outcome::NotAnnounced,
       {},
       "",
       {},
       "",
       false,
       {},
       {B}},
      {"an announcement naming the serial is asked",
       "S1",
       {},
       {{B, {Serial("S1")}}},
       {B + "=S1"},
       Outcome::Found,
       B,
       "S1",
       {B}},
      {"elsewhere, another hardware address is passed over and the recorded one taken",
       "S1",
       A,
       {{A, {kSilent}}, {B, {WithMac("S1", "02:00:00:00:00:02")}}, {C, {kSilent, WithMac("S1", "02:00:00:00:00:01")}}},
       {B, C},
       Outcome::Found,
       C,
       "S1",
       {B},
       "02:00:00:00:00:01",
       true,
       {B + " 02:00:00:00:00:02"}},
      {"nothing recorded: none elsewhere is taken",
       "S1",
       A,
       {{A, {kSilent}}, {B, {WithMac("S1", "02:00:00:00:00:02")}}},
       {B},
       Outcome::NotAnnounced,
       {},
       "",
       {B},
       "",
       true,
       {B + " 02:00:00:00:00:02"}},
      {"askFirst back from a restart: its serial is enough, whenever it answers",
       "S1",
       A,
       {{A, {kSilent, WithMac("S1", "02:00:00:00:00:09")}}},
       {A},
       Outcome::Found,
       A,
       "S1",
       {},
       "",
       true},
      {"askFirst needs no hardware address",
       "S1",
       A,
       {{A, {WithMac("S1", "02:00:00:00:00:09")}}},
       {},
       Outcome::Found,
       A,
       "S1",
       {A},
       "02:00:00:00:00:01",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A copy, since askSerial pops from it and the cases are const.
    QMap<QString, std::deque<SerialProbe>> answers = c.answers;
    // Counts per address; asked.value gives 0 for an address never asked, which askedNever relies
    // on.
    QMap<QString, int> asked;
    // The lock covers both asked and the answer queues.
    std::mutex seam;  // asked from the search's own threads
    Announcers announcers{c.announcing};
    // The 800 ms for listen leaves room for many 50 ms announcement rounds, which the "still
    // starting" cases need: a box silent at its first announcement is asked again at a later one.
    const BoxFound found = discovery::FindBox({.serial = QString::fromLatin1(c.serial),
                                               .askFirst = c.askFirst,
                                               .listen = 800ms,
                                               .carryOn =
                                                   [&] {
                                                     // Returning true lets the search run on; every poll
                                                     // gives the announcers a chance to send.
                                                     announcers.Tick();
                                                     return true;
                                                   },
                                               .askSerial =
                                                   [&](const QString& address) {
                                                     const std::lock_guard<std::mutex> hold(seam);
                                                     ++asked[address];
                                                     if (!answers.contains(address)) return kNoSerial;
                                                     std::deque<SerialProbe>& queue = answers[address];
                                                     // The front answer is handed out and removed only
                                                     // while others follow it, so {kSilent, Serial("S1")}
                                                     // answers silent once and then S1 every time after.
                                                     const SerialProbe answer = queue.front();
                                                     if (queue.size() > 1) queue.pop_front();
                                                     return answer;
                                                   },
                                               .hardwareAddress = QString::fromLatin1(c.mac),
                                               .hardwareAddressNeeded = c.macNeeded});
    EXPECT_EQ(found.outcome, c.outcome);
    EXPECT_EQ(found.address, c.address);
    EXPECT_EQ(found.serial, QString::fromLatin1(c.foundSerial));
    // Asked exactly once even though Announcers repeats the same address every 50 ms.
    for (const QString& a : c.askedOnce) EXPECT_EQ(asked.value(a), 1) << a.toStdString();
    for (const QString& a : c.askedNever) EXPECT_EQ(asked.value(a), 0) << a.toStdString();
    // The boxes passed over for their hardware address, in the form "ADDRESS HARDWARE-ADDRESS".
    EXPECT_EQ(found.passedOver, c.passedOver);
  }
}

// Boxes that announce themselves without naming their serial are asked
// several at once, and the questions still out are cut once the box is
// found: three silent boxes hold up neither the one that answers nor the
// end of the search.
TEST(FindBox, SilentBoxesDelayNeitherTheOneThatAnswersNorTheEnd) {
  testsupport::Boxsim silent("127.0.8.21", {"--boxes", "3", "--misbehave", "silent"});
  ASSERT_TRUE(silent.ready()) << silent.Output();
  // The only box that answers, with the serial searched for.
  testsupport::Boxsim box("127.0.8.24", {"--serial", "RZPAR1"});
  ASSERT_TRUE(box.ready()) << box.Output();
  // None of these announcements names a serial, so each box has to be asked before it can be ruled
  // in or out.
  Announcers announcers{{"127.0.8.21", "127.0.8.22", "127.0.8.23", "127.0.8.24"}};
  const auto started = std::chrono::steady_clock::now();
  // Listen is set to 20 s, yet the check below wants under 2 s: the search has to end as soon as
  // the box is found, not when listening runs out.
  const BoxFound found = discovery::FindBox({.serial = QStringLiteral("RZPAR1"), .listen = 20s, .carryOn = [&] {
                                               announcers.Tick();
                                               return true;
                                             }});
  // Measured around the whole search, including cutting the silent boxes' questions still waiting.
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(found.outcome, Outcome::Found);
  EXPECT_EQ(found.address, QStringLiteral("127.0.8.24"));
  // The hardware address the simulated box reports in its answer, passed through into the result.
  EXPECT_EQ(found.hardwareAddress, QStringLiteral("00:1A:2B:3C:4D:5E"));
  // A silent box keeps a question for 5 s.
  EXPECT_LT(took, 2s);
}
