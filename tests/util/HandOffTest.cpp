// Items from a worker thread reach the owner's thread whole and in order,
// also when a handler runs a nested event loop.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "util/HandOff.h"

TEST(HandOff, DeliversInOrderOnTheOwnersThreadAcrossNestedLoops) {
  constexpr int kItems = 5000;
  const std::thread::id owner = std::this_thread::get_id();
  std::vector<int> got;
  bool elsewhere = false;
  util::HandOff<std::vector<int>> handOff([&](std::vector<int> &item) {
    elsewhere |= std::this_thread::get_id() != owner;
    got.push_back(item.front());
    // The item is the producer's own copy, not shared with it.
    item.push_back(-1);
    if (got.size() % 100 == 1) QCoreApplication::processEvents();
  });
  std::thread producer([&] {
    for (int i = 0; i < kItems; ++i) handOff.Push(std::vector<int>{i});
  });
  ASSERT_TRUE(testsupport::WaitUntil([&] { return got.size() == size_t(kItems); }, std::chrono::seconds(30)));
  producer.join();
  EXPECT_FALSE(elsewhere);
  for (int i = 0; i < kItems; ++i) ASSERT_EQ(got[size_t(i)], i);
}

// A handler that throws does not strand the items behind it.
TEST(HandOff, AThrowingHandlerLeavesTheRestForTheNextTurn) {
  std::vector<int> got;
  util::HandOff<int> handOff([&](int &v) {
    got.push_back(v);
    if (v == 1) throw std::runtime_error("handler failed");
  });
  for (int i = 1; i <= 3; ++i) handOff.Push(i);
  EXPECT_THROW(handOff.DeliverAll(), std::runtime_error);
  ASSERT_TRUE(testsupport::WaitUntil([&] { return got.size() == 3; }, std::chrono::seconds(5)));
  EXPECT_EQ(got, (std::vector<int>{1, 2, 3}));
}
