// The benchmark's reference: ncurses drawing given frames on the terminal, the first at
// start and the next one after each key. It draws every cell of every frame and leaves
// it to ncurses to send only what changed, as an ncurses program would. Frames are read
// one at a time, so that its peak memory is that of ncurses, not of the frames.
#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1  // the wide-character curses calls
#endif
#include <ncursesw/curses.h>

#include <cstdio>
#include <map>
#include <utility>

#include "frame_file.h"
#include "peer_main.h"

namespace {

class Painter {
 public:
  void Refresh() { refresh(); }
  void WaitForKey() { getch(); }
  void Put(int row, int col, const bench::FrameCell& cell) {
    const wchar_t text[] = {static_cast<wchar_t>(cell.glyph), L'\0'};
    cchar_t character{};
    setcchar(&character, text, cell.blink ? A_BLINK : A_NORMAL, PairFor(cell.foreground, cell.background), nullptr);
    mvadd_wch(row, col, &character);
  }

 private:
  short PairFor(int foreground, int background) {
    const auto key = std::make_pair(foreground, background);
    const auto found = pairs_.find(key);
    if (found != pairs_.end()) return found->second;
    const auto pair = static_cast<short>(pairs_.size() + 1);
    init_pair(pair, static_cast<short>(foreground), static_cast<short>(background));
    pairs_.emplace(key, pair);
    return pair;
  }

  std::map<std::pair<int, int>, short> pairs_;
};

int DrawFrames(bench::FrameReader& frames, bench::Frame first) {
  // The terminal itself, like the terminal host, not standard output.
  FILE* terminal = std::fopen("/dev/tty", "r+");
  if (terminal == nullptr || newterm(nullptr, terminal, terminal) == nullptr) {
    std::fprintf(stderr, "ncurses_peer: cannot open the terminal\n");
    return 1;
  }
  raw();
  noecho();
  curs_set(0);
  start_color();
  use_default_colors();
  Painter painter;
  bench::DrawEachFrameAfterAKey(painter, frames, std::move(first));
  endwin();
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return bench::PeerMain(argc, argv, "ncurses_peer", &DrawFrames); }
