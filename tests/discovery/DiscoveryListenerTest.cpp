// The listener on a socket of its own: only valid announcements reach the
// directory, and a backlog is read a batch at a time.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QUdpSocket>
#include <chrono>

#include "ChildProcess.h"
#include "HandFrame.h"
#include "QStringPrint.h"
#include "discovery/BoxDirectory.h"
#include "discovery/DiscoveryListener.h"

using discovery::BoxDirectory;
using discovery::DiscoveryListener;

namespace {

QByteArray Announcement(const QByteArray& payload) {
  return testframe::HandFrame(payload, -1, testframe::Magic::Announcement);
}

}  // namespace

TEST(DiscoveryListener, OnlyAnnouncementsReachTheDirectory) {
  BoxDirectory boxes;
  DiscoveryListener listener(boxes, 0);
  const QString from = QStringLiteral("127.0.0.7");
  struct Case {
    const char* what;
    QByteArray datagram;
  } dropped[] = {
      {"command frame magic", testframe::HandFrame(R"({"name":"B"})")},
      {"short", QByteArray("\xAA\x55\x05\x00", 4)},
      {"size beyond the datagram", testframe::HandFrame(R"({"name":"B"})", 13, testframe::Magic::Announcement)},
  };
  for (const Case& c : dropped) {
    listener.onDatagram(c.datagram, from);
    EXPECT_EQ(boxes.Size(), 0) << c.what;
  }
  listener.onDatagram(Announcement(R"({"name":"B"})") + "trailing", from);
  ASSERT_NE(boxes.Find(from), nullptr);
  EXPECT_EQ(boxes.Find(from)->Text(), QStringLiteral(R"({"name":"B"})"));
}

// A backlog of datagrams is read a batch at a time, with the event loop's
// other work in between, and all of it in the end.
TEST(DiscoveryListener, ReadsABacklogInBatches) {
  BoxDirectory boxes;
  DiscoveryListener listener(boxes, 0);
  listener.Activate();
  QUdpSocket sender;
  ASSERT_TRUE(sender.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0));
  const int sent = 2 * DiscoveryListener::kBatch + 10;
  for (int i = 0; i < sent; ++i) {
    ASSERT_EQ(sender.writeDatagram(Announcement(QByteArray::number(i)), QHostAddress::LocalHost, listener.Port()),
              8 + QByteArray::number(i).size());
  }
  QCoreApplication::processEvents();
#ifndef _WIN32
  // Windows posts the socket's next wake-up as a message of its own after
  // each batch, and one processEvents() call handles those too: the batches
  // still alternate with the other messages there.
  EXPECT_LE(listener.Received(), quint64(2 * DiscoveryListener::kBatch))
      << "one event-loop turn read the whole backlog";
#endif
  ASSERT_TRUE(testsupport::WaitUntil([&] { return listener.Received() == quint64(sent); }, std::chrono::seconds(10)));
  ASSERT_EQ(boxes.Size(), 1);
  EXPECT_EQ(boxes.Find(QStringLiteral("127.0.0.1"))->Text(), QString::number(sent - 1));
}
