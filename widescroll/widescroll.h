// widescroll: a 160-column picture shown through the 80-column screen.
#pragma once

#include "console_host.h"

namespace widescroll {

// The whole program on a host; it ends the process through the host.
[[noreturn]] void RunWidescroll(console::ConsoleHost& host);

}  // namespace widescroll
