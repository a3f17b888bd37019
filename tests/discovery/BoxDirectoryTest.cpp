// The directory of the boxes heard: bounded, the longest silent box making
// room, and a notice for every change its watchers must show.
#include <gtest/gtest.h>

#include <QStringList>

#include "QStringPrint.h"
#include "discovery/BoxDirectory.h"

using discovery::BoxDirectory;
using discovery::HeardBox;

namespace {

QString Sender(int i) { return QStringLiteral("10.%1.%2.%3").arg(i >> 16).arg((i >> 8) & 0xFF).arg(i & 0xFF); }

// Every notice as "kind address", in order.
struct Notices {
  QStringList seen;
  explicit Notices(BoxDirectory& boxes) {
    QObject::connect(&boxes, &BoxDirectory::added, [this](const QString& a) { seen << QStringLiteral("added ") + a; });
    QObject::connect(&boxes, &BoxDirectory::changed,
                     [this](const QString& a) { seen << QStringLiteral("changed ") + a; });
    QObject::connect(&boxes, &BoxDirectory::removed,
                     [this](const QString& a) { seen << QStringLiteral("removed ") + a; });
    QObject::connect(&boxes, &BoxDirectory::cleared, [this] { seen << QStringLiteral("cleared"); });
  }
  QString Take() {
    const QString all = seen.join(QLatin1String(", "));
    seen.clear();
    return all;
  }
};

QString Addresses(const BoxDirectory& boxes) {
  QStringList out;
  for (const HeardBox* box : boxes.InOrder()) out << box->address;
  return out.join(QLatin1Char('|'));
}

}  // namespace

// Made-up senders cannot grow the directory past its cap; the one heard
// from longest ago makes room, so a box that keeps announcing stays.
TEST(BoxDirectory, IsCappedAndDropsTheLongestSilent) {
  BoxDirectory boxes;
  const int cap = BoxDirectory::kMaxBoxes;
  for (int i = 0; i < cap; ++i) boxes.Heard(Sender(i), "{}");
  ASSERT_EQ(boxes.Size(), cap);
  boxes.Heard(Sender(0), R"({"name":"still here"})");  // heard again
  Notices notices(boxes);
  for (int i = cap; i < cap + 10; ++i) boxes.Heard(Sender(i), "{}");
  EXPECT_EQ(boxes.Size(), cap);
  QStringList expected;
  for (int i = 1; i <= 10; ++i)
    expected << QStringLiteral("removed ") + Sender(i) << QStringLiteral("added ") + Sender(cap + i - 1);
  EXPECT_EQ(notices.Take(), expected.join(QLatin1String(", ")));
  ASSERT_NE(boxes.Find(Sender(0)), nullptr);
  EXPECT_EQ(boxes.Find(Sender(1)), nullptr);
  EXPECT_NE(boxes.Find(Sender(11)), nullptr);
  const auto inOrder = boxes.InOrder();
  EXPECT_EQ(inOrder.front()->address, Sender(0)) << "keeps its place";
  EXPECT_EQ(inOrder.front()->announced.name, QStringLiteral("still here"));
  EXPECT_EQ(inOrder.back()->address, Sender(cap + 9));
}

// What the windows are told, and what the directory holds for them: the
// announcement read, its bytes, when it was last heard.
TEST(BoxDirectory, TellsOfEachChange) {
  using namespace std::chrono_literals;
  BoxDirectory boxes(2);
  Notices notices(boxes);
  const BoxDirectory::Clock::time_point t0{};
  const QString a = QStringLiteral("127.0.0.5"), b = QStringLiteral("127.0.0.6"), c = QStringLiteral("127.0.0.7");

  boxes.Heard(a, R"({"name":"A","count":1,"printer":[{"ieee1284":"MDL:X;","port":"9100"}]})", t0);
  boxes.Heard(b, "not json", t0 + 1s);
  EXPECT_EQ(notices.Take(), QStringLiteral("added 127.0.0.5, added 127.0.0.6"));
  const HeardBox* first = boxes.Find(a);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->announced.name, QStringLiteral("A"));
  ASSERT_EQ(first->announced.printers.size(), 1u);
  EXPECT_EQ(first->announced.printers[0].port, QStringLiteral("9100"));
  EXPECT_FALSE(boxes.Find(b)->announced.isObject);
  EXPECT_EQ(boxes.Find(b)->Text(), QStringLiteral("not json"));

  // The same text again only counts as heard; another text is news.
  boxes.Heard(a, R"({"name":"A","count":1,"printer":[{"ieee1284":"MDL:X;","port":"9100"}]})", t0 + 2s);
  EXPECT_EQ(notices.Take(), QString());
  EXPECT_EQ(boxes.Find(a)->lastHeard, t0 + 2s);
  boxes.Heard(b, R"({"name":"B"})", t0 + 3s);
  EXPECT_EQ(notices.Take(), QStringLiteral("changed 127.0.0.6"));
  EXPECT_EQ(boxes.Find(b)->announced.name, QStringLiteral("B"));

  // Full: a was heard before b, so a makes room; order stays first heard.
  boxes.Heard(c, "{}", t0 + 4s);
  EXPECT_EQ(notices.Take(), QStringLiteral("removed 127.0.0.5, added 127.0.0.7"));
  EXPECT_EQ(Addresses(boxes), QStringLiteral("127.0.0.6|127.0.0.7"));

  // After a clear a box is new again, listed after those heard since.
  boxes.Clear();
  EXPECT_EQ(notices.Take(), QStringLiteral("cleared"));
  EXPECT_EQ(boxes.Size(), 0);
  boxes.Heard(c, "{}", t0 + 5s);
  boxes.Heard(a, "{}", t0 + 6s);
  EXPECT_EQ(Addresses(boxes), QStringLiteral("127.0.0.7|127.0.0.5"));
  EXPECT_EQ(notices.Take(), QStringLiteral("added 127.0.0.7, added 127.0.0.5"));
}
