#pragma once
#include <chrono>
#include <functional>

namespace testsupport {

// Waits for a condition while Qt events keep running (never a bare sleep).
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

}  // namespace testsupport
