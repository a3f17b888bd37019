#pragma once
// Runs blocking work (an installation with its test page followed, a
// command of the command line) on a thread of its own while this thread's
// events keep running, as the tool runs such work off its window's thread:
// a printer sink served on this thread takes the job meanwhile.
#include <chrono>
#include <future>
#include <utility>

#include "WaitUntil.h"

namespace testsupport {

template <class F>
auto WhileEventsRun(F f) {
  auto result = std::async(std::launch::async, std::move(f));
  WaitUntil([&result] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
            std::chrono::minutes(10));
  return result.get();
}

}  // namespace testsupport
