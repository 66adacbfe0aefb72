#include "frames.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace bench {

namespace {

int IndexOf(const rig::Colour& colour) {
  if (colour.kind == rig::Colour::Kind::Palette) return colour.index;
  if (colour.kind == rig::Colour::Kind::Default) return -1;
  throw std::runtime_error("the benchmark runs in palette colour, but the terminal shows " + rig::Describe(colour));
}

FrameCell CellOf(const rig::ScreenCell& cell) {
  return FrameCell{cell.glyph, IndexOf(cell.foreground), IndexOf(cell.background), cell.blink};
}

}  // namespace

Frame CaptureFrame(const rig::TerminalRig& terminal) {
  const rig::TerminalSize size = terminal.Size();
  Frame frame{size.columns, size.rows, {}};
  for (int row = 1; row <= size.rows; ++row) {
    for (int col = 1; col <= size.columns; ++col) frame.cells.push_back(CellOf(terminal.Cell(col, row)));
  }
  return frame;
}

bool ShowsFrame(const rig::TerminalRig& terminal, const Frame& frame) {
  std::size_t at = 0;
  for (int row = 1; row <= frame.rows; ++row) {
    for (int col = 1; col <= frame.columns; ++col) {
      const rig::ScreenCell cell = terminal.Cell(col, row);
      const FrameCell& want = frame.cells[at++];
      if (cell.glyph != want.glyph || cell.blink != want.blink) return false;
      if (cell.foreground.kind == rig::Colour::Kind::Rgb || cell.background.kind == rig::Colour::Kind::Rgb) return false;
      if (IndexOf(cell.foreground) != want.foreground || IndexOf(cell.background) != want.background) return false;
    }
  }
  return true;
}

void WriteFrames(const std::string& path, const std::vector<Frame>& frames) {
  std::ofstream out(path);
  for (const Frame& frame : frames) {
    out << frame.columns << ' ' << frame.rows;
    for (const FrameCell& cell : frame.cells) {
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
