// Whole screens as the terminal showed them, in a file, so that another program (the
// ncurses peer) can be made to draw exactly the same frames.
#pragma once

#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace bench {

struct FrameCell {
  char32_t glyph = U' ';
  int foreground = -1;  // palette index, -1 the terminal's default
  int background = -1;
  bool blink = false;
  friend bool operator==(const FrameCell&, const FrameCell&) = default;
};

struct Frame {
  int columns = 0;
  int rows = 0;
  std::vector<FrameCell> cells;  // row by row
  friend bool operator==(const Frame&, const Frame&) = default;
};

// One line per frame: columns, rows, then glyph, foreground, background and blink of each cell.
void WriteFrames(const std::string& path, const std::vector<Frame>& frames);

// Reads such a file back one frame at a time, so that whoever starts a measured program
// does not hold every frame then: a child starts with its parent's resident pages, and
// Linux counts them in the child's peak resident size.
class FrameReader {
 public:
  explicit FrameReader(const std::string& path);  // throws std::runtime_error
  std::optional<Frame> Next();                    // empty after the last frame

 private:
  std::ifstream in_;
};

}  // namespace bench
