// A flood of valid announcements from ever new senders while the connection
// dialog is open: the window's thread keeps answering, and the dialog's
// address list never holds more than the directory. How much CPU and
// memory the flood costs is measured by bench_discovery.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <chrono>

#include "ChildProcess.h"
#include "HandFrame.h"
#include "LoopbackFlood.h"
#include "PostedEventLatency.h"
#include "QStringPrint.h"
#include "discovery/BoxDirectory.h"
#include "discovery/DiscoveryListener.h"
#include "discovery/ui/ConnectDialog.h"

using namespace std::chrono_literals;

TEST(DiscoveryFlood, ConnectionDialogStaysLiveAndBounded) {
  discovery::BoxDirectory boxes;
  discovery::DiscoveryListener listener(boxes, 0);
  listener.Activate();
  discovery::ConnectDialog dialog(
      nullptr, [] { return false; }, &boxes);
  dialog.methods->setCurrentIndex(1);
  dialog.show();

  // 2,000 a second from 65,536 senders, as long as it takes for a few
  // thousand new ones to push the first out of the directory.
  constexpr int kSenders = 65536;
  testsupport::LoopbackFlood flood(listener.Port(), kSenders, 2000, [](int i) {
    return testframe::HandFrame(R"({"name":"box )" + QByteArray::number(i) + R"(","count":0,"printer":[]})", -1,
                                testframe::Magic::Announcement);
  });
  testsupport::PostedEventLatency latency;
  ASSERT_TRUE(flood.StartFor(3s));
  // Bounded twice over: the flood ends by itself, and so does the wait.
  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, [&] {
    if (flood.Done() && listener.Received() >= flood.Sent()) loop.quit();
  });
  check.start(20);
  QTimer::singleShot(20s, &loop, &QEventLoop::quit);
  loop.exec();
  flood.Stop();
  latency.Stop();
  QCoreApplication::processEvents();

  EXPECT_GT(latency.Handled(), 100);
  EXPECT_LT(latency.Worst(), 100ms) << "the window's thread left a posted event waiting for " << latency.Worst().count()
                                    << " µs";
  EXPECT_GE(flood.Sent(), 5000u);
  EXPECT_EQ(boxes.Size(), discovery::BoxDirectory::kMaxBoxes) << "received " << listener.Received();
  // Once its news is shown, the dialog offers exactly what the directory
  // holds, in its order.
  const auto offersWhatIsHeld = [&] {
    const auto held = boxes.InOrder();
    if (dialog.addressBox->count() != int(held.size())) return false;
    for (int i = 0; i < dialog.addressBox->count(); ++i)
      if (dialog.addressBox->itemText(i) != held[size_t(i)]->address) return false;
    return true;
  };
  EXPECT_TRUE(testsupport::WaitUntil(offersWhatIsHeld, 2s)) << dialog.addressBox->count() << " offered";
}
