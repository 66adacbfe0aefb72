// Which host a program runs on, from its options and its surroundings.
#include <gtest/gtest.h>

#include "host_choice.h"

namespace {

using launcher::ChooseHost;
using launcher::Host;

// The first two flags are the options given, the next two what the surroundings offer. All four
// are bools, so the compiler does not notice a swapped pair.
struct ChoiceCase {
  bool window, terminal, hasTerminal, hasDisplay;
  Host host;
  const char* what;
};

// clang-format off
const ChoiceCase kChoices[] = {
    {false, false, true,  true,  Host::Terminal, "in a terminal on a desktop: the terminal"},
    {false, false, true,  false, Host::Terminal, "in a terminal, no display"},
    {false, false, false, true,  Host::Window,   "from a desktop launcher: a window"},
    {false, false, false, false, Host::None,     "neither: nowhere to run"},
    {false, true,  false, false, Host::Terminal, "--terminal with neither: the terminal says it has none"},
    {true,  false, true,  true,  Host::Window,   "--window"},
    {true,  false, true,  false, Host::Window,   "--window without a display: the window says so"},
    {false, true,  false, true,  Host::Terminal, "--terminal"},
    {true,  true,  false, true,  Host::Terminal, "both: --terminal"},
};
// clang-format on

TEST(HostChoice, OptionsFirstThenTerminalOrDisplay) {
  // The cases fix an order: the terminal option beats the window option, either beats the
  // surroundings, and without options a terminal beats a display. An option holds even where its
  // host is not there.
  for (const ChoiceCase& c : kChoices)
    EXPECT_EQ(ChooseHost(c.window, c.terminal, c.hasTerminal, c.hasDisplay), c.host) << c.what;
}

}  // namespace
