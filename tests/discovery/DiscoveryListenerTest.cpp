// The box table under load and under others' hands: bounded, constant-time,
// never pointing at entries that are gone.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTreeWidget>
#include <QUdpSocket>
#include <chrono>

#include "ChildProcess.h"
#include "HandFrame.h"
#include "discovery/DiscoveryListener.h"

using discovery::DiscoveryListener;

namespace {

QByteArray Announcement(const QByteArray& payload) {
  return testframe::HandFrame(payload, -1, testframe::Magic::Announcement);
}

QString Sender(int i) { return QStringLiteral("10.%1.%2.%3").arg(i >> 16).arg((i >> 8) & 0xFF).arg(i & 0xFF); }

bool Listed(const QTreeWidget& list, const QString& sender) {
  for (int i = 0; i < list.topLevelItemCount(); ++i) {
    if (list.topLevelItem(i)->text(0) == sender) return true;
  }
  return false;
}

}  // namespace

// Made-up senders cannot grow the table past its cap; the one heard from
// longest ago makes room, so a box that keeps announcing stays listed.
TEST(DiscoveryListener, TableIsCappedAndDropsTheLongestSilent) {
  QTreeWidget list;
  DiscoveryListener listener(list, 0);
  const int cap = DiscoveryListener::kMaxBoxes;
  for (int i = 0; i < cap; ++i) listener.idpsrvr1UDPRead(Announcement("{}"), Sender(i));
  ASSERT_EQ(list.topLevelItemCount(), cap);
  listener.idpsrvr1UDPRead(Announcement(R"({"name":"still here"})"), Sender(0));  // heard again
  for (int i = cap; i < cap + 10; ++i) listener.idpsrvr1UDPRead(Announcement("{}"), Sender(i));
  EXPECT_EQ(list.topLevelItemCount(), cap);
  EXPECT_TRUE(Listed(list, Sender(0)));
  for (int i = 1; i <= 10; ++i) EXPECT_FALSE(Listed(list, Sender(i))) << i;
  EXPECT_TRUE(Listed(list, Sender(11)));
  EXPECT_TRUE(Listed(list, Sender(cap + 9)));
  EXPECT_EQ(list.topLevelItem(0)->text(1), QStringLiteral(R"({"name":"still here"})")) << "keeps its place";
}

// The window clears the table and adds to it on its own: the listener's
// index follows, so news lands in the listed entry and never in a freed one.
TEST(DiscoveryListener, FollowsATableChangedByOthers) {
  QTreeWidget list;
  DiscoveryListener listener(list, 0);
  listener.idpsrvr1UDPRead(Announcement(R"({"n":1})"), QStringLiteral("127.0.0.5"));
  list.clear();
  listener.idpsrvr1UDPRead(Announcement(R"({"n":2})"), QStringLiteral("127.0.0.5"));
  ASSERT_EQ(list.topLevelItemCount(), 1);
  EXPECT_EQ(list.topLevelItem(0)->text(1), QStringLiteral(R"({"n":2})"));

  list.addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("127.0.0.9"), QStringLiteral("{}")}));
  listener.idpsrvr1UDPRead(Announcement(R"({"n":3})"), QStringLiteral("127.0.0.9"));
  ASSERT_EQ(list.topLevelItemCount(), 2);
  EXPECT_EQ(list.topLevelItem(1)->text(1), QStringLiteral(R"({"n":3})"));

  delete list.takeTopLevelItem(0);
  listener.idpsrvr1UDPRead(Announcement(R"({"n":4})"), QStringLiteral("127.0.0.5"));
  ASSERT_EQ(list.topLevelItemCount(), 2);
  EXPECT_EQ(list.topLevelItem(1)->text(0), QStringLiteral("127.0.0.5"));

  listener.idpsrvr1UDPRead(QByteArray("\xAA\x55\x05\x00", 4), QStringLiteral("127.0.0.7"));  // not an announcement
  EXPECT_EQ(list.topLevelItemCount(), 2);
}

// A backlog of datagrams is read a batch at a time, with the event loop's
// other work in between, and all of it in the end.
TEST(DiscoveryListener, ReadsABacklogInBatches) {
  QTreeWidget list;
  DiscoveryListener listener(list, 0);
  listener.Activate();
  QUdpSocket sender;
  ASSERT_TRUE(sender.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0));
  const int sent = 2 * DiscoveryListener::kBatch + 10;
  for (int i = 0; i < sent; ++i) {
    ASSERT_EQ(sender.writeDatagram(Announcement(QByteArray::number(i)), QHostAddress::LocalHost, listener.Port()), 8 + QByteArray::number(i).size());
  }
  QCoreApplication::processEvents();
  EXPECT_LE(listener.Received(), quint64(2 * DiscoveryListener::kBatch)) << "one event-loop turn read the whole backlog";
  ASSERT_TRUE(testsupport::WaitUntil([&] { return listener.Received() == quint64(sent); }, std::chrono::seconds(10)));
  ASSERT_EQ(list.topLevelItemCount(), 1);
  EXPECT_EQ(list.topLevelItem(0)->text(1), QString::number(sent - 1));
}
