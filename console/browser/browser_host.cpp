#include "browser_host.h"

#include <chrono>

#include "cursor_shape.h"
#include "page_calls.h"
#include "speaker_wave.h"
#include "teletype.h"

namespace console::browser {

namespace {

// Far more than anyone types ahead; a held key's repeats beyond it are dropped.
constexpr std::size_t kKeyQueueLimit = 256;

}  // namespace

BrowserHost::BrowserHost() { pending_.cursor = kCursorAtStart; }

void BrowserHost::Present(const ScreenImage& page, CursorPosition cursor) {
  pending_.page = page;
  pending_.cursor = cursor;
  ShowIfChanged();
}

void BrowserHost::SetCursorShape(std::uint16_t shape) { pending_.shape = shape; }

// A frame only for a change: a page that neither changes nor blinks costs nothing.
void BrowserHost::ShowIfChanged() {
  if (everShown_ && pending_ == shown_) return;
  shown_ = pending_;
  everShown_ = true;
  page_screen_changed();
}

void BrowserHost::KeyPressed(PcKey key) {
  if (keys_.size() < kKeyQueueLimit) keys_.push_back(key);
}

// The break key is queued even into a full queue: it must not be lost.
void BrowserHost::BreakRequested() {
  if (breakFlag_ != nullptr) breakFlag_->store(true);
  keys_.push_back(kBreakKey);
}

PcKey BrowserHost::WaitKey() {
  while (keys_.empty()) page_wait_key();
  const PcKey key = keys_.front();
  keys_.pop_front();
  return key;
}

void BrowserHost::StartTone(double hz) { page_start_tone(hz, vga::kSpeakerLevel); }

void BrowserHost::StopTone() { page_stop_tone(); }

void BrowserHost::Bell() {
  page_bell(vga::kBeepHz,
            static_cast<unsigned>(std::chrono::duration_cast<std::chrono::milliseconds>(vga::kBeepLength).count()),
            vga::kSpeakerLevel);
}

void BrowserHost::Sleep(std::uint16_t ms) { page_sleep(ms); }

void BrowserHost::Release() { ShowIfChanged(); }

// As DOS showed it: on the screen at the cursor; the page shows it below the screen too.
void BrowserHost::WriteStandardOutput(std::string_view bytes) {
  vga::WriteAtCursor(pending_.page, pending_.cursor, bytes);
  ShowIfChanged();
  page_standard_output(bytes.data(), bytes.size());
}

void BrowserHost::EndProcess(int exitCode) {
  page_program_ended(exitCode);
  __builtin_trap();  // never reached: the page does not wake an ended program
}

}  // namespace console::browser
