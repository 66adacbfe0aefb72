// What the benchmark's peers share around their library's own drawing: the command
// line, the first frame, the locale for UTF-8 glyphs, and one line for any failure.
#pragma once

#include "frame_file.h"

namespace bench {

// Draws `first` and then each frame `frames` gives; returns the exit status.
using DrawFrames = int (*)(FrameReader& frames, Frame first);

// Runs `draw` on the frames file named on the command line; `name` heads messages.
int PeerMain(int argc, char** argv, const char* name, DrawFrames draw);

}  // namespace bench
