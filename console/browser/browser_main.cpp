#include "browser_main.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <chrono>

#include "browser_host.h"
#include "browser_keys.h"
#include "cp437.h"
#include "cursor_lines.h"
#include "page_frame.h"

namespace console::browser {

namespace {

// The page's calls reach the host from outside the program, before it starts too: its
// keys wait in the host's queue. So the host lives for the module's whole life.
BrowserHost& TheHost() {
  static BrowserHost host;
  return host;
}

PageFrame& TheFrame() {
  static PageFrame frame;
  return frame;
}

// KeyboardEvent.code names are short ASCII words; the page writes one here before each key.
constexpr std::size_t kKeyCodeCapacity = 32;
std::array<char, kKeyCodeCapacity> keyCode{};

vga::Nanoseconds FromMilliseconds(double ms) {
  return std::chrono::duration_cast<vga::Nanoseconds>(std::chrono::duration<double, std::milli>(ms));
}

constexpr double kNoChange = -1;

// The screen as the page's text mirror reads it: each cell as its Unicode character times
// 256 plus its attribute, row by row, then the cursor as column, row times 256, and 65536
// when it shows.
constexpr std::size_t kMirrorCells = static_cast<std::size_t>(kCellCount);
std::array<std::uint32_t, kMirrorCells + 1> mirror{};
constexpr std::uint32_t kCharacterShift = 8;
constexpr std::uint32_t kRowShift = 8;
constexpr std::uint32_t kCursorShows = 1u << 16;

// Past any screen's pixels; the module's memory grows to hold the picture.
constexpr int kLargestSide = 8192;

}  // namespace

int RunInBrowser(Program program) {
  BrowserHost& host = TheHost();
  program(host);
  host.Release();
  host.EndProcess(0);
}

// The page's calls into the host, made while the program is suspended. Times are the
// page's milliseconds on the blink clock, which starts with the page.
extern "C" {

// Where the page writes the next key's code name, or null for one too long to be a name.
EMSCRIPTEN_KEEPALIVE char* browser_key_code(std::size_t length) {
  return length <= keyCode.size() ? keyCode.data() : nullptr;
}

// Returns 1 when the key reached the program's queue as a key or a break request.
EMSCRIPTEN_KEEPALIVE int browser_key(std::size_t codeLength, char32_t character, int shift, int alt, int ctrl,
                                     int numLock) {
  Modifiers modifiers = 0;
  if (shift) modifiers |= kShift;
  if (alt) modifiers |= kAlt;
  if (ctrl) modifiers |= kCtrl;
  const std::string_view code(keyCode.data(), std::min(codeLength, keyCode.size()));
  const KeyOutcome outcome = TranslatePageKey({code, character, modifiers, numLock != 0});
  switch (outcome.kind) {
    case KeyOutcome::Kind::Key: TheHost().KeyPressed(outcome.key); return 1;
    case KeyOutcome::Kind::Break: TheHost().BreakRequested(); return 1;
    case KeyOutcome::Kind::Nothing: return 0;
  }
  return 0;
}

EMSCRIPTEN_KEEPALIVE void browser_break() { TheHost().BreakRequested(); }

// The picture at the canvas's size in pixels, each at least 1 and at most kLargestSide.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* browser_frame(double ms, int width, int height) {
  return TheFrame().Draw(TheHost().Shown(), FromMilliseconds(ms), std::clamp(width, 1, kLargestSide),
                         std::clamp(height, 1, kLargestSide));
}

EMSCRIPTEN_KEEPALIVE const std::uint32_t* browser_screen() {
  const ShownScreen& shown = TheHost().Shown();
  for (std::size_t cell = 0; cell < kMirrorCells; ++cell) {
    const std::uint8_t character = shown.page[cell * static_cast<std::size_t>(kBytesPerCell)];
    const std::uint8_t attribute = shown.page[cell * static_cast<std::size_t>(kBytesPerCell) + 1];
    mirror[cell] = static_cast<std::uint32_t>(Cp437ToUnicode(character)) << kCharacterShift | attribute;
  }
  const CursorPosition cursor = shown.cursor;
  if (!OnScreen(cursor.col, cursor.row)) {
    mirror[kMirrorCells] = 0;
  } else {
    const bool shows = vga::CursorScanLines(shown.shape).has_value();
    mirror[kMirrorCells] = static_cast<std::uint32_t>(cursor.col) |
                           static_cast<std::uint32_t>(cursor.row) << kRowShift | (shows ? kCursorShows : 0);
  }
  return mirror.data();
}

// When the picture next changes by itself, or -1 while nothing blinks.
EMSCRIPTEN_KEEPALIVE double browser_next_blink_edge(double ms) {
  const auto edge = PageFrame::NextChange(TheHost().Shown(), FromMilliseconds(ms));
  if (!edge) return kNoChange;
  return std::chrono::duration<double, std::milli>(*edge).count();
}
}

}  // namespace console::browser
