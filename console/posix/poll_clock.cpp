/*
 * Turns optional deadlines on the monotonic clock into the timeout poll takes.
 */
#include "poll_clock.h"

#include <algorithm>
#include <climits>
#include <ctime>

namespace console::posix {

std::int64_t MonotonicMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

std::optional<std::int64_t> Earliest(std::optional<std::int64_t> a, std::optional<std::int64_t> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

int PollTimeout(std::optional<std::int64_t> wake) {
  if (!wake) return -1;
  // A wake already past gives 0, since a negative timeout would block; a wake at 5000 seen at 4800
  // gives 200.
  return static_cast<int>(std::clamp<std::int64_t>(*wake - MonotonicMilliseconds(), 0, INT_MAX));
}

}  // namespace console::posix
