// The tests' one way to wait for something they cannot be told of: a condition asked
// again every few milliseconds until it holds or a generous limit has passed.
#pragma once

#include <chrono>
#include <functional>

namespace testing_support {

constexpr std::chrono::milliseconds kDefaultConditionLimit = std::chrono::seconds(30);

// True once `done` holds; false when `limit` passed first (a busy machine is slow, not stuck).
bool AwaitCondition(const std::function<bool()>& done, std::chrono::milliseconds limit = kDefaultConditionLimit);

}  // namespace testing_support
