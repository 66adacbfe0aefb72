// The break signals in a program's first moments, before any host listens to them.
#pragma once

namespace console::posix {

// From now until a host takes them over, a break signal ends the process at once with
// the break status: nothing has been set up yet that would need putting back. Called
// first thing, so that a signal in the program's first milliseconds is never left to
// its default action (143 for SIGTERM, a core for a typed Ctrl-\).
void EndOnBreakBeforeAnyHost();

}  // namespace console::posix
