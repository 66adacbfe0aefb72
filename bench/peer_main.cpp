/*
 * Runs a peer's `draw` and turns the outcome into an exit status: 2 for wrong usage, 1 for no
 * frames or an exception, otherwise what `draw` returns.
 */
#include "peer_main.h"

#include <clocale>
#include <cstdio>
#include <exception>
#include <optional>
#include <utility>

namespace bench {

int PeerMain(int argc, char** argv, const char* name, DrawFrames draw) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FRAMES\n", name);
    return 2;
  }
  try {
    FrameReader frames(argv[1]);
    // Read before `draw` starts, so an unreadable or empty file is reported first.
    std::optional<Frame> first = frames.Next();
    if (!first) {
      std::fprintf(stderr, "%s: no frames in %s\n", name, argv[1]);
      return 1;
    }
    std::setlocale(LC_ALL, "");
    return draw(frames, std::move(*first));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", name, error.what());
    return 1;
  }
}

}  // namespace bench
