// Following a box to its new address after a restart: the box "moves" from
// an address where nothing runs any more to a boxsim announcing itself
// elsewhere with the same serial; the queues made for the old address are
// moved on a private cupsd.
#include <gtest/gtest.h>

#include <QStringList>
#include <chrono>

#include "AddressFollow.h"
#include "Boxsim.h"
#include "CupsFixture.h"
#include "RawQueue.h"
#include "install/CupsThread.h"
#include "install/Spooler.h"
#include "links/net/BoxSerial.h"

using namespace std::chrono_literals;

namespace {

const QString kOld = QStringLiteral("127.0.9.80");
const QString kNew = QStringLiteral("127.0.9.81");

struct Recorder {
  QStringList asked, told;
  QString connectedTo;
  bool rebooted = false;
  app::AddressFollowServices Services() {
    app::AddressFollowServices s;
    s.confirm = [this](const QString& q) {
      asked << q;
      return true;
    };
    s.tell = [this](const QString& t) { told << t; };
    s.progress = [](const QString&) {};
    s.carryOn = [] { return true; };
    // The box answers at the old address until it restarts; afterwards only
    // where it is now.
    s.askSerial = [this](const QString& address) -> links::SerialProbe {
      if (address == kOld)
        return rebooted ? links::SerialProbe{}
                        : links::SerialProbe{links::SerialProbe::Outcome::Serial, QStringLiteral("RZMOVE0001")};
      return links::AskBoxSerial(address);
    };
    s.reboot = [this] { return rebooted = true; };
    s.connectTo = [this](const QString& a) { connectedTo = a; };
    s.goneWithin = 5s;
    s.backWithin = 20s;
    return s;
  }
};

QString UriOf(const QString& name) {
  for (const install::spooler::QueueInfo& q :
       CupsThread::Instance().Run([] { return install::spooler::GetQueues(nullptr); }))
    if (q.name == name) return q.deviceUri;
  return {};
}

}  // namespace

TEST(AddressFollow, FollowsTheBoxAndMovesItsQueues) {
  testsupport::CupsFixture cups;
  ASSERT_TRUE(cups.Start()) << cups.Log();
  ASSERT_TRUE(
      testsupport::AddRawQueue(QStringLiteral("Desk"), QStringLiteral("socket://127.0.9.80:9100/?snmp=false")).ok);
  ASSERT_TRUE(testsupport::AddRawQueue(QStringLiteral("Label"), QStringLiteral("socket://127.0.9.80:9101")).ok);
  ASSERT_TRUE(
      testsupport::AddRawQueue(QStringLiteral("Other"), QStringLiteral("socket://127.0.9.8:9100/?snmp=false")).ok);
  // Just after its restart the box does not answer yet: the first question
  // is cut off, and it is asked again at its next announcement.
  testsupport::Boxsim moved(kNew.toStdString(),
                            {"--serial", "RZMOVE0001", "--announce-to", "127.0.0.1", "--announce-interval", "300",
                             "--misbehave", "close", "--misbehave-only", "get_system_info", "--misbehave-times", "1"});
  ASSERT_TRUE(moved.ready()) << moved.Output();

  Recorder r;
  app::FollowAddressChange(kOld, r.Services());
  EXPECT_TRUE(r.rebooted);
  ASSERT_EQ(r.asked.size(), 3) << r.asked.join('\n').toStdString() << r.told.join('\n').toStdString();
  EXPECT_TRUE(r.asked[1].startsWith(QStringLiteral("The print server is now at 127.0.9.81.")))
      << r.asked[1].toStdString();
  EXPECT_TRUE(r.asked[2].contains(QLatin1String("Desk (\"Desk\", port 9100)"))) << r.asked[2].toStdString();
  EXPECT_FALSE(r.asked[2].contains(QLatin1String("Other")));
  EXPECT_EQ(r.connectedTo, kNew);
  EXPECT_EQ(r.told, QStringList{QStringLiteral("The queues now print to 127.0.9.81.")});
  EXPECT_EQ(UriOf(QStringLiteral("Desk")), QStringLiteral("socket://127.0.9.81:9100/?snmp=false"));
  EXPECT_EQ(UriOf(QStringLiteral("Label")), QStringLiteral("socket://127.0.9.81:9101"));
  EXPECT_EQ(UriOf(QStringLiteral("Other")), QStringLiteral("socket://127.0.9.8:9100/?snmp=false"));
}

TEST(AddressFollow, ABoxThatDoesNotComeBackOrDoesNotAnswerIsSaidPlainly) {
  Recorder r;
  app::AddressFollowServices s = r.Services();
  s.backWithin = 2s;
  app::FollowAddressChange(kOld, s);
  ASSERT_EQ(r.told.size(), 1);
  EXPECT_TRUE(r.told[0].startsWith(QLatin1String("The print server did not announce itself within 2 seconds")))
      << r.told[0].toStdString();
  EXPECT_TRUE(r.told[0].contains(QLatin1String("DHCP leases")));
  EXPECT_TRUE(r.connectedTo.isEmpty());

  // A box that announces itself with the serial and never answers may be
  // this one: said as such.
  testsupport::Boxsim mute("127.0.9.82", {"--serial", "RZMOVE0001", "--announce-to", "127.0.0.1", "--announce-interval",
                                          "200", "--misbehave", "close"});
  ASSERT_TRUE(mute.ready()) << mute.Output();
  Recorder unsure;
  app::AddressFollowServices u = unsure.Services();
  u.backWithin = 2s;
  app::FollowAddressChange(kOld, u);
  ASSERT_EQ(unsure.told.size(), 1);
  EXPECT_TRUE(unsure.told[0].startsWith(QLatin1String("The box at 127.0.9.82 announced itself but did not answer")))
      << unsure.told[0].toStdString();
  EXPECT_TRUE(unsure.connectedTo.isEmpty());

  // One that never goes away did not restart: nothing is followed.
  Recorder still;
  app::AddressFollowServices t = still.Services();
  t.reboot = [] { return true; };  // taken, but the box keeps running
  t.goneWithin = 1s;
  app::FollowAddressChange(kOld, t);
  ASSERT_EQ(still.told.size(), 1);
  EXPECT_TRUE(still.told[0].contains(QLatin1String("did not restart"))) << still.told[0].toStdString();
}
