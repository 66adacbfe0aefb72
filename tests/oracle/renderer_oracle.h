// The renderer checked by a real emulator: each frame it writes goes into libvterm, and
// the emulated screen must then show the page cell for cell, with its colours, and the
// cursor where the page asked for it. Where the bytes shift cells in a row, the cells
// the shift opens are spoilt before the check, since terminals fill them differently.
// Controls and colours the profile does not have are faults. A profile that sends CP437
// has its bytes decoded to UTF-8 for libvterm; one whose last column wraps at once has
// CTerm's wrap modelled: after a glyph in column 80 the cursor goes to the start of the
// next row, scrolling on the last (so a bottom right glyph shows as a scrolled screen).
#pragma once

#include <string>
#include <string_view>

#include "console_host.h"
#include "emulated_screen.h"
#include "palette.h"
#include "renderer.h"
#include "screen.h"
#include "screen_expect.h"
#include "terminal_profile.h"

namespace oracle {

class RendererOracle {
 public:
  explicit RendererOracle(const console::ansi::TerminalProfile& profile);

  // Renders `page` and shows the bytes to the emulator: the differences, empty when none.
  std::string Show(const console::ScreenImage& page, console::CursorPosition cursor);
  // Someone else writes on the terminal from `where`, and the renderer is told to
  // forget what it showed, as after a resize or a stop.
  void Disturb(console::CursorPosition where);
  // The terminal turns out to be another, as a BBS client that names itself: the host
  // turns autowrap off where the new profile's last column stays, and the renderer goes
  // on from what the terminal shows.
  void ChangeProfile(const console::ansi::TerminalProfile& profile);
  const std::string& LastFrame() const { return lastFrame_; }

 private:
  std::string AsDelivered(std::string_view frame) const;
  std::string FeedWatchingControls(std::string_view frame);
  std::string FeedText(std::string_view text);
  void FeedGlyph(std::string_view bytes);
  std::string WatchControl(char final, std::string_view parameters);
  std::string WatchColours(std::string_view parameters) const;
  void SpoilCells(int fromCol, int toCol, int row);
  std::string Differences(const console::ScreenImage& page, console::CursorPosition cursor) const;

  console::ansi::TerminalProfile profile_;
  console::ansi::Renderer renderer_;
  rig::EmulatedScreen screen_;
  std::string lastFrame_;
  std::string lastGlyph_;  // as fed to libvterm, for a repeat
};

// The look of a PC cell on a terminal in `scheme`, its glyph sent in `encoding`. A blank
// shows no foreground; a bold-for-bright scheme shows a bright foreground as bold.
rig::ExpectedCell ExpectedLook(console::Cell cell, console::ansi::ColourScheme scheme,
                               console::ansi::GlyphEncoding encoding = console::ansi::GlyphEncoding::Utf8);

// Whether the bytes hold a control sequence (CSI ...) with this final byte.
bool SendsControl(std::string_view bytes, char final);

// Bytes with the controls and non-ASCII bytes written out, for failure messages.
std::string Printable(std::string_view bytes);

}  // namespace oracle
