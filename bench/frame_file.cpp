/*
 * Stores frames as lines of decimal numbers and reads them back one line at a time, with
 * std::runtime_error for a file that cannot be opened or a line whose cells do not fill its frame.
 */
#include "frame_file.h"

#include <sstream>
#include <stdexcept>

namespace bench {

void WriteFrames(const std::string& path, const std::vector<Frame>& frames) {
  std::ofstream out(path);
  for (const Frame& frame : frames) {
    out << frame.columns << ' ' << frame.rows;
    for (const FrameCell& cell : frame.cells) {
      // As a number, a space glyph is 32 and cannot be taken for a separator.
      out << ' ' << static_cast<unsigned long>(cell.glyph) << ' ' << cell.foreground << ' ' << cell.background << ' '
          << (cell.blink ? 1 : 0);
    }
    out << '\n';
  }
  if (!out) throw std::runtime_error("cannot write " + path);
}

FrameReader::FrameReader(const std::string& path) : in_(path) {
  if (!in_) throw std::runtime_error("cannot read " + path);
}

std::optional<Frame> FrameReader::Next() {
  std::string line;
  if (!std::getline(in_, line)) return std::nullopt;
  std::istringstream fields(line);
  Frame frame;
  fields >> frame.columns >> frame.rows;
  unsigned long glyph = 0;
  int blink = 0;
  FrameCell cell;
  // A cell cut short ends the loop without being added, so the count below exposes it: 80 x 25
  // needs exactly 2000.
  while (fields >> glyph >> cell.foreground >> cell.background >> blink) {
    cell.glyph = static_cast<char32_t>(glyph);
    cell.blink = blink != 0;
    frame.cells.push_back(cell);
  }
  if (frame.cells.size() != static_cast<std::size_t>(frame.columns) * static_cast<std::size_t>(frame.rows)) {
    throw std::runtime_error("a frame of the wrong size");
  }
  return frame;
}

}  // namespace bench
