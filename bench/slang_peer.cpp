// The benchmark's second reference: S-Lang's screen management (SLsmg) drawing given
// frames on the terminal, the first at start and the next one after each key. Like the
// ncurses peer it puts every cell of every frame and leaves it to the library to send
// only what changed, reading the frames one at a time.
#include <fcntl.h>
#include <unistd.h>
#define ENABLE_SLFUTURE_CONST 1  // the names it is given are const
#include <slang.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include "frame_file.h"
#include "peer_main.h"

namespace {

constexpr int kNoAbortCharacter = -1;
constexpr int kFromTheLocale = -1;

// S-Lang names the terminal's palette colours "colorN"; -1 is the terminal's own.
std::string ColourName(int index) { return index < 0 ? "default" : "color" + std::to_string(index); }

class Painter {
 public:
  void Refresh() { SLsmg_refresh(); }
  void WaitForKey() { SLang_getkey(); }
  void Put(int row, int col, const bench::FrameCell& cell) {
    SLsmg_gotorc(row, col);
    SLsmg_set_color(ObjectFor(cell));
    SLsmg_write_char(static_cast<SLwchar_Type>(cell.glyph));
  }

 private:
  // One colour object for each foreground, background and blink met.
  SLsmg_Color_Type ObjectFor(const bench::FrameCell& cell) {
    const auto key = std::make_pair(std::make_pair(cell.foreground, cell.background), cell.blink);
    const auto found = objects_.find(key);
    if (found != objects_.end()) return found->second;
    const auto object = static_cast<SLsmg_Color_Type>(objects_.size() + 1);
    SLtt_set_color(object, nullptr, ColourName(cell.foreground).c_str(), ColourName(cell.background).c_str());
    if (cell.blink) SLtt_add_color_attribute(object, SLTT_BLINK_MASK);
    objects_.emplace(key, object);
    return object;
  }

  std::map<std::pair<std::pair<int, int>, bool>, SLsmg_Color_Type> objects_;
};

int DrawFrames(bench::FrameReader& frames, bench::Frame first) {
  // The terminal itself, like the terminal host, not standard output.
  const int terminal = open("/dev/tty", O_RDWR);
  if (terminal < 0) {
    std::fprintf(stderr, "slang_peer: cannot open the terminal\n");
    return 1;
  }
  SLang_TT_Write_FD = terminal;
  SLutf8_enable(kFromTheLocale);
  SLtt_get_terminfo();
  SLtt_Blink_Mode = 1;  // blink as blink, not as a bright background
  if (SLang_init_tty(kNoAbortCharacter, 0, 0) != 0 || SLsmg_init_smg() < 0) {
    std::fprintf(stderr, "slang_peer: cannot set up the terminal\n");
    return 1;
  }
  Painter painter;
  bench::DrawEachFrameAfterAKey(painter, frames, std::move(first));
  SLsmg_reset_smg();
  SLang_reset_tty();
  close(terminal);
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return bench::PeerMain(argc, argv, "slang_peer", &DrawFrames); }
