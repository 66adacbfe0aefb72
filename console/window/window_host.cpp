#include "window_host.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "cursor_lines.h"
#include "cursor_shape.h"
#include "rasteriser.h"
#include "teletype.h"
#include "write_all.h"

namespace console::window {

namespace {

constexpr std::chrono::milliseconds kSpeakerAllowance{50};
using Milliseconds = std::chrono::milliseconds;

int MillisecondsUntil(std::chrono::steady_clock::duration left, bool roundUp) {
  const auto whole = roundUp ? std::chrono::ceil<Milliseconds>(left) : std::chrono::floor<Milliseconds>(left);
  return static_cast<int>(std::max<Milliseconds::rep>(0, whole.count()));
}

// SDL falls back on drivers that show nothing when it finds no display; those count
// only when asked for by name.
bool OnADisplay() {
  const std::string_view driver = SDL_GetCurrentVideoDriver();
  const bool invisible = driver == "offscreen" || driver == "dummy";
  return !invisible || SDL_getenv("SDL_VIDEODRIVER") != nullptr;
}

// Without XDG_RUNTIME_DIR no Wayland display can be reached, and Wayland's library says
// so on standard error when SDL tries it; the program's own line should be the only one.
// The drivers for a display that remain are tried instead.
constexpr const char* kDriversWithoutWayland = "x11,kmsdrm";

bool LeavesOutWayland() {
  if (SDL_getenv("SDL_VIDEODRIVER") != nullptr) return false;
  const char* runtime = SDL_getenv("XDG_RUNTIME_DIR");
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  const bool socketPath = wayland != nullptr && wayland[0] == '/';
  return (runtime == nullptr || runtime[0] == '\0') && !socketPath;
}

// Keys that give a PC program no key of their own: the end waits on through them, so
// that Alt-Tab, say, leaves the window as it is.
bool IsModifierOrLock(SDL_Scancode scancode) {
  const bool modifier = scancode >= SDL_SCANCODE_LCTRL && scancode <= SDL_SCANCODE_RGUI;
  return modifier || scancode == SDL_SCANCODE_MODE || scancode == SDL_SCANCODE_CAPSLOCK ||
         scancode == SDL_SCANCODE_NUMLOCKCLEAR || scancode == SDL_SCANCODE_SCROLLLOCK;
}

}  // namespace

WindowHost::WindowHost(std::string programName) : programName_(std::move(programName)) {}

WindowHost::~WindowHost() = default;

bool WindowHost::Start(std::string& error) {
  // A program that waits for a key for an hour should not keep the screen saver away.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // The window's own pixels (shared memory on X), not a GPU renderer under them: the
  // display scales the picture itself and sends only what changed.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // The signals are the host's own, by the terminal host's rules.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (const int failed = signals_.Install(); failed != 0) {
    error = std::strerror(failed);
    return false;
  }
  const bool withoutWayland = LeavesOutWayland();
  if (withoutWayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, kDriversWithoutWayland);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = withoutWayland ? "there is no display to show it on" : SDL_GetError();
    return false;
  }
  signals_.StartEvents();
  if (!OnADisplay()) {
    error = "there is no display to show it on";
    return false;
  }
  if (!display_.Open(programName_, error)) return false;
  SDL_StartTextInput();
  Draw();
  return true;
}

// The steady clock's own count: the blink counter, like the VGA's, runs whatever the
// program does, from the machine's start.
Nanoseconds WindowHost::Now() { return Clock::now().time_since_epoch(); }

// --- Display ---------------------------------------------------------------

void WindowHost::Present(const ScreenImage& page, CursorPosition cursor) {
  ProgramTimeCounts();
  page_ = page;
  cursor_ = cursor;
  Draw();
  HostCallDone();
}

// Nothing is drawn again unless the picture has changed, and then only the cells that
// did go to the window. The waits draw at every wake, and a frame costs tens of
// milliseconds in a slow build: a Delay drawn again for nothing would end late. A blink
// phase counts only for what blinks.
void WindowHost::Draw() {
  vga::BlinkPhase blink = vga::BlinkPhaseAt(Now());
  blink.cursorShown = blink.cursorShown && CursorShown();
  blink.charactersShown = blink.charactersShown || !vga::PageBlinks(page_);
  const Drawn wanted{page_, cursor_, shape_, blink};
  if (wanted == drawn_) return;
  drawn_ = wanted;
  vga::Rasterise(vga::RasterInput{page_, cursor_, shape_, blink}, vga::FrameView(frame_.data(), vga::kFramePixels));
  display_.Show(FramePixels(frame_.data(), vga::kFramePixels));
}

bool WindowHost::CursorShown() const {
  return OnScreen(cursor_.col, cursor_.row) && vga::CursorScanLines(shape_).has_value();
}

// The BIOS reports the colour underline in the colour text mode.
void WindowHost::SetCursorShape(std::uint16_t shape) { shape_ = shape; }

// --- Events ----------------------------------------------------------------

// Waits for window events until `until`, waking for nothing else than the next blink
// edge or the moment the quiet speaker's device closes, and brings the picture up to date. A deadline is met to well
// under a millisecond; a blink edge may be met up to a millisecond late.
void WindowHost::AwaitEvents(std::optional<Clock::time_point> until) {
  Draw();
  std::optional<Nanoseconds> wake = vga::NextBlinkEdge(Now(), CursorShown(), vga::PageBlinks(page_));
  if (const std::optional<Nanoseconds> close = speaker_.CloseAt(); close && (!wake || *close < *wake)) wake = close;
  const Clock::time_point now = Clock::now();
  int timeout = -1;
  if (until && (!wake || *until <= Clock::time_point(*wake))) {
    if (*until - now < Milliseconds(1)) std::this_thread::sleep_until(*until);
    timeout = MillisecondsUntil(*until - Clock::now(), false);
  } else if (wake) {
    timeout = MillisecondsUntil(Clock::time_point(*wake) - now, true);
  }
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, timeout)) {
    HandleEvent(event);
    while (SDL_PollEvent(&event)) HandleEvent(event);
  }
  speaker_.CloseIfQuiet(Now());
  // A Delay that is over returns at once: the program's next call draws.
  if (!until || Clock::now() < *until) Draw();
}

void WindowHost::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      closed_ = true;
      if (!released_) RequestBreak();
      return;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) display_.Repaint();
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED) display_.Uncovered();
      return;
    case SDL_KEYDOWN:
      if (released_) {
        dismissed_ = dismissed_ || (event.key.repeat == 0 && !IsModifierOrLock(event.key.keysym.scancode));
        return;
      }
      HandleKeys(keys_.OnKeyDown(event.key));
      return;
    case SDL_TEXTINPUT:
      if (!released_) HandleKeys(keys_.OnText(event.text));
      return;
    default:
      if (event.type == speaker_.DrainedEventType()) speaker_.OnDrained(Now());
      // Asked to stop from outside, as by closing the window.
      if (event.type == signals_.BreakEventType()) {
        closed_ = true;
        if (!released_) RequestBreak();
      }
      return;
  }
}

void WindowHost::HandleKeys(const KeyOutcome& outcome) {
  if (outcome.command == WindowCommand::FullScreen) display_.ToggleFullScreen();
  if (outcome.command == WindowCommand::Scaling) display_.ToggleScaling();
  queue_.insert(queue_.end(), outcome.keys.begin(), outcome.keys.end());
  if (outcome.breakRequest) RequestBreak();
}

void WindowHost::CatchBreakRequests(std::atomic<bool>* flag) {
  breakFlag_ = flag;
  signals_.SetBreakFlag(flag);
}

// The flag first, in one store, then the key that wakes a waiting ReadKey.
void WindowHost::RequestBreak() {
  if (breakFlag_ != nullptr) breakFlag_->store(true);
  queue_.push_back(kBreakKey);
}

PcKey WindowHost::WaitKey() {
  while (queue_.empty()) AwaitEvents(std::nullopt);
  const PcKey key = queue_.front();
  queue_.pop_front();
  return key;
}

void WindowHost::DiscardQueuedKeys() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) HandleEvent(event);
  queue_.clear();
}

// --- Speaker -----------------------------------------------------------------

void WindowHost::StartTone(double hz) {
  speaker_.Sound(SpeakerTime(), hz);
  HostCallDone();
}
void WindowHost::StopTone() {
  speaker_.Silence(SpeakerTime());
  HostCallDone();
}
void WindowHost::Bell() {
  speaker_.Beep(SpeakerTime());
  HostCallDone();
}

// The speaker's commands and the Delays between them keep the program's own spacing: a
// command or Delay that comes right after the host has returned from the last call
// counts from the last, as it would have on the PC, where drawing took no time. The
// host's own time (drawing, the device's opening, a wait that ended a little late on a
// busy machine) shortens the next Delay instead of lengthening the sound, so a Tone,
// Delay(125), NoTone sounds for 125 ms exactly.
Nanoseconds WindowHost::SpeakerTime() {
  ProgramTimeCounts();
  return speakerMark_->placed.time_since_epoch();
}

void WindowHost::ProgramTimeCounts() {
  const Clock::time_point now = Clock::now();
  if (!speakerMark_ || now - speakerMark_->done >= kSpeakerAllowance) speakerMark_ = SpeakerMark{now, now};
}

void WindowHost::HostCallDone() {
  if (speakerMark_) speakerMark_->done = Clock::now();
}

void WindowHost::Sleep(std::uint16_t ms) {
  const Clock::time_point until = Clock::time_point(SpeakerTime()) + Milliseconds(ms);
  while (Clock::now() < until) AwaitEvents(until);
  speakerMark_ = SpeakerMark{until, Clock::now()};
}

// --- Process -------------------------------------------------------------------

void WindowHost::Release() {
  if (released_) return;
  Draw();
  released_ = true;
  breakFlag_ = nullptr;
  signals_.SetBreakFlag(nullptr);
}

// The report goes to standard output and, as DOS showed it, onto the screen at the
// cursor; the window's title keeps it too, until the window closes.
void WindowHost::WriteStandardOutput(std::string_view bytes) {
  posix::WriteAll(STDOUT_FILENO, bytes);
  report_ += bytes;
  vga::WriteAtCursor(page_, cursor_, bytes);
  Draw();
}

void WindowHost::EndProcess(int exitCode) {
  Release();
  if (!closed_) AwaitDismissal();
  speaker_.Finish();
  std::fflush(nullptr);
  // No SDL_Quit: the window goes with the process's connection. SDL's wake-up message,
  // sent on a second connection of its own, could otherwise reach the server after the
  // window was destroyed and end the process with an X error instead of its status.
  std::exit(exitCode);
}

// Keys typed before the end do not count; one pressed after it does. They are dropped
// before the title tells of the end: a key pressed as soon as the title says so may
// already be waiting when the keys are dropped, and the window would then wait on.
void WindowHost::AwaitDismissal() {
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
  const std::string report = report_.substr(0, report_.find_first_of("\r\n"));
  const std::string ended = programName_ + " has ended: ";
  display_.SetTitle(report.empty() ? ended + "press a key or close the window"
                                   : ended + report + " Press a key or close the window");
  while (!dismissed_ && !closed_) AwaitEvents(std::nullopt);
}

}  // namespace console::window
