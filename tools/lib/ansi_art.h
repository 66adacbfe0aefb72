// Reading ANSI art files: CP437 bytes with colour escapes, an end-of-file mark and a
// SAUCE record that gives the picture's width.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "screen.h"

namespace picture_tools {

struct ArtPicture {
  int width = 0;
  int height = 0;
  std::vector<console::Cell> cells;  // row by row, width * height
  console::Cell At(int col, int row) const { return cells[static_cast<std::size_t>((row - 1) * width + (col - 1))]; }
};

// The largest picture a file may describe: two screens wide, one screen high.
constexpr int kMaxArtWidth = 160;
constexpr int kMaxArtHeight = 25;

// The message names the file, the byte offset (or line) and what was wrong.
class AnsiArtError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads an ANSI art file. Without a SAUCE record the width is `defaultWidth`.
// Cells never written are spaces in attribute 7. A character written in the last
// column wraps at once, as ANSI.SYS does, so a full row needs no line end.
// The height is the SAUCE record's line count, or else the last row written.
ArtPicture ReadAnsiArt(const std::string& path, int defaultWidth = 80);
ArtPicture ParseAnsiArt(const std::vector<std::uint8_t>& bytes, const std::string& name, int defaultWidth = 80);

}  // namespace picture_tools
