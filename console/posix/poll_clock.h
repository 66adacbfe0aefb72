// The monotonic clock the hosts' waits are timed by, and a wake-up time as poll's timeout.
#pragma once

#include <cstdint>
#include <optional>

namespace console::posix {

// Milliseconds on CLOCK_MONOTONIC, the clock the input decoder's deadlines are set on.
std::int64_t MonotonicMilliseconds();

// The sooner of two wake-up times; nothing stands for "no wake-up".
std::optional<std::int64_t> Earliest(std::optional<std::int64_t> a, std::optional<std::int64_t> b);

// poll's timeout until `wake`: -1 (block until something happens) when nothing waits.
int PollTimeout(std::optional<std::int64_t> wake);

}  // namespace console::posix
