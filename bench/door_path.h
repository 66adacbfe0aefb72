// The door's path: the recorded frames drawn again as the door link sends them to a BBS
// client, through the protocol library's renderer under the client's profile, in CP437
// bytes. Each frame is turned back into the page the program drew: the benchmark's
// terminal showed every page as it stands, in palette colours.
#pragma once

#include <cstddef>
#include <vector>

#include "console_host.h"
#include "frame_file.h"
#include "screen.h"
#include "terminal_profile.h"

namespace bench {

// The page a frame shows: each glyph as its CP437 code, each palette colour as the PC's.
console::ScreenImage PageOf(const Frame& frame);

// The bytes the door sends for each frame in turn, the cursor left at `cursors[i]`, from
// a screen nothing is known of.
std::vector<std::size_t> DoorBytes(const std::vector<Frame>& frames,
                                   const std::vector<console::CursorPosition>& cursors,
                                   const console::ansi::TerminalProfile& profile);

}  // namespace bench
