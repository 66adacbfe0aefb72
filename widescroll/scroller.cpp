/*
 * Shows one stored screen at a time and lets keys step between them. Run draws the first window,
 * then reads a code, moves and clamps WindowIndex, and redraws until Esc ends the program.
 * WindowIndex carries the position from one key to the next.
 */
#include "scroller.h"

#include "key_codes.h"
#include "pictures/wide_picture.h"

namespace widescroll {

namespace {

constexpr std::uint16_t kBeepHz = 500;
constexpr std::uint16_t kBeepMs = 125;
constexpr std::uint8_t kLeavingCol = 1;
constexpr std::uint8_t kLeavingRow = 25;

static_assert(ScrollWindows.size() == kLastWindow + 1, "one stored screen for every window");

}  // namespace

// Cursor is built from Screen, so Screen must stay declared before it in the class.
Scroller::Scroller(console::ConsoleHost& host) : Screen(host), Cursor(Screen) {}

void Scroller::Run() {
  Start();
  for (;;) {
    const std::uint8_t code = Screen.ReadKey();
    // Leave does not return, so Esc never reaches ActOnKey.
    if (code == console::kKeyEscape) Leave();
    ActOnKey(code);
    ShowWindow();
  }
}

void Scroller::Start() {
  Screen.InitConsole();
  Cursor.Initialise();
  Cursor.SetCursorMode(console::kCursorHidden);
  WindowIndex = kFirstWindow;
  ShowWindow();
}

// Each code is compared alone: the 0 before an arrow's scan code matches nothing.
void Scroller::ActOnKey(std::uint8_t code) {
  switch (code) {
    case console::kScanRight: ++WindowIndex; break;
    case console::kScanLeft: --WindowIndex; break;
    case console::kKeyTab: WindowIndex = kLastWindow; break;
    default: break;
  }
  KeepWindowInRange();
}

void Scroller::KeepWindowInRange() {
  // The signed index lets a left step from 0 become -1, caught here before ShowWindow uses it.
  if (WindowIndex < kFirstWindow) {
    Beep();
    WindowIndex = kFirstWindow;
  }
  if (WindowIndex > kLastWindow) {
    Beep();
    WindowIndex = kLastWindow;
  }
}

void Scroller::Beep() {
  Screen.Tone(kBeepHz);
  Screen.Delay(kBeepMs);
  Screen.NoTone();
}

void Scroller::ShowWindow() {
  Screen.PutScreenImage(ScrollWindows[static_cast<std::size_t>(WindowIndex)].data(), console::kScreenBytes);
}

void Scroller::Leave() {
  Screen.GotoXY(kLeavingCol, kLeavingRow);
  Screen.EndProgram(0);
}

}  // namespace widescroll
