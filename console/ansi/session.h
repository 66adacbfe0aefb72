// What every ANSI link does the same way, whatever carries its bytes: the page shown through
// the renderer or the size notice in its place, the control bytes that go out with the next
// update, the key queue with the break request, and the decoder's events. No descriptor:
// the link reads and writes; the session says what to send and what was typed.
#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "console_host.h"
#include "input_decoder.h"
#include "renderer.h"
#include "size_notice.h"
#include "terminal_profile.h"

namespace console::ansi {

class Session {
 public:
  // The keys typed ahead that are kept; later ones are dropped, the break request
  // never. Far more than anyone types ahead, and as many as one read brings, so that
  // a paste read while the program waits is never cut.
  static constexpr std::size_t kKeyQueueCapacity = 1024;

  explicit Session(const TerminalProfile& profile);
  // The terminal has said what it is: the next update brings the page up to date in its
  // ways, from what it shows.
  void SetProfile(const TerminalProfile& profile);
  const TerminalProfile& Profile() const { return profile_; }

  // --- Display ------------------------------------------------------------
  void SetPage(const ScreenImage& page, CursorPosition cursor);
  // The one write of an update: the pending control bytes, then the page's changes, or
  // the size notice while the terminal is too small for the page.
  std::string Update();
  // Control bytes that go out ahead of the next update.
  void AddPending(std::string_view bytes) { pending_ += bytes; }
  // Control bytes that go out ahead of those already pending (the modes taken back).
  void PutPendingFirst(std::string_view bytes) { pending_.insert(0, bytes); }
  void SetSize(TerminalSize size);
  TerminalSize Size() const { return size_; }
  bool HoldsPage() const { return ansi::HoldsPage(size_); }
  // Forget what the terminal shows: the next update repaints it whole.
  void Invalidate();
  void ForgetNotice() { noticeFor_.reset(); }
  const ScreenImage& Page() const { return page_; }
  CursorPosition Cursor() const { return cursor_; }

  // --- Keys -----------------------------------------------------------------
  InputDecoder& Decoder() { return decoder_; }
  // Decodes what has come by `now`; queues the keys and takes the break request, and
  // hands back the query replies for the link to act on.
  std::vector<InputEvent> TakeInput(Milliseconds now);
  void CatchBreakRequests(std::atomic<bool>* flag) { breakFlag_ = flag; }
  bool BreakRequested() const { return breakFlag_ != nullptr && breakFlag_->load(); }
  // The flag first, in one store, then the key that wakes a waiting read.
  void RequestBreak();
  // A key may be handed out: one is queued, and the page shows (or the break ends it all).
  bool KeyReady() const { return !keys_.empty() && (HoldsPage() || BreakRequested()); }
  PcKey PopKey();
  void DiscardKeys() { keys_.clear(); }
  std::size_t QueuedKeyCount() const { return keys_.size(); }

 private:
  void TakeKey(PcKey key);
  void QueueKey(PcKey key);

  TerminalProfile profile_;
  Renderer renderer_;
  InputDecoder decoder_;
  std::deque<PcKey> keys_;
  std::atomic<bool>* breakFlag_ = nullptr;
  std::string pending_;
  ScreenImage page_{};
  CursorPosition cursor_{};
  bool hasPage_ = false;
  TerminalSize size_{kColumns, kRows};
  std::optional<TerminalSize> noticeFor_;
};

}  // namespace console::ansi
