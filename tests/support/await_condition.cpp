/*
 * Polls a condition until it holds or a steady-clock deadline passes.
 */
#include "await_condition.h"

#include <thread>

namespace testing_support {

namespace {

constexpr auto kAskAgainAfter = std::chrono::milliseconds(10);

}  // namespace

bool AwaitCondition(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  // The condition is asked before the clock is read, so a zero limit still gets one try.
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(kAskAgainAfter);
  }
  return true;
}

}  // namespace testing_support
