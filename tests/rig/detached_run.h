// A program run with no controlling terminal at all: a new session, and pipes for its
// standard input, output and error, as a daemon or a batch job would run it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pty_process.h"
#include "terminal_rig.h"

namespace rig {

struct DetachedResult {
  std::optional<ProcessEvent> ending;  // empty when it did not end in time (it is killed)
  std::string standardOutput;
  std::string standardError;
};

DetachedResult RunDetached(const std::vector<std::string>& argv, const EnvironmentChanges& environment = {},
                           Duration timeout = kDefaultTimeout);

}  // namespace rig
