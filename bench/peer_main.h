// What the benchmark's peers share around their library's own drawing: the command
// line, the first frame, the locale for UTF-8 glyphs, one line for any failure, and
// the loop that puts every cell of each frame.
#pragma once

#include <cstddef>
#include <optional>
#include <utility>

#include "frame_file.h"

namespace bench {

// Draws `first`, then the next frame after each key, as a program written with the
// peer's library would: every cell put, then one refresh that sends what changed.
// `painter` has Put(row, col, cell), Refresh() and WaitForKey().
template <typename Painter>
void DrawEachFrameAfterAKey(Painter& painter, FrameReader& frames, Frame first) {
  for (std::optional<Frame> frame = std::move(first); frame; frame = frames.Next()) {
    std::size_t at = 0;
    for (int row = 0; row < frame->rows; ++row)
      for (int col = 0; col < frame->columns; ++col) painter.Put(row, col, frame->cells[at++]);
    painter.Refresh();
    painter.WaitForKey();
  }
}

// Draws `first` and then each frame `frames` gives; returns the exit status.
using DrawFrames = int (*)(FrameReader& frames, Frame first);

// Runs `draw` on the frames file named on the command line; `name` heads messages.
int PeerMain(int argc, char** argv, const char* name, DrawFrames draw);

}  // namespace bench
