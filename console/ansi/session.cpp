#include "session.h"

#include <utility>

#include "control_sequences.h"

namespace console::ansi {

Session::Session(const TerminalProfile& profile) : profile_(profile), renderer_(profile) {
  decoder_.SetGlyphEncoding(profile.encoding);
}

void Session::SetProfile(const TerminalProfile& profile) {
  profile_ = profile;
  renderer_.ChangeProfile(profile);
  decoder_.SetGlyphEncoding(profile.encoding);
}

void Session::SetPage(const ScreenImage& page, CursorPosition cursor) {
  page_ = page;
  cursor_ = cursor;
  hasPage_ = true;
}

std::string Session::Update() {
  std::string out = std::exchange(pending_, std::string());
  if (HoldsPage()) {
    if (noticeFor_) {
      out += sequences::kResetColours;
      out += sequences::kCursorHome;
      out += sequences::kEraseScreen;
      noticeFor_.reset();
      renderer_.Invalidate();
    }
    renderer_.FitTerminal(size_);
    if (hasPage_) out += renderer_.Render(page_, cursor_);
  } else if (noticeFor_ != size_) {
    out += SizeNotice(size_);
    noticeFor_ = size_;
    renderer_.Invalidate();
  }
  return out;
}

// A report of the size already assumed changes nothing on the terminal.
void Session::SetSize(TerminalSize size) {
  if (size == size_) return;
  size_ = size;
  renderer_.Invalidate();
}

void Session::Invalidate() { renderer_.Invalidate(); }

std::vector<InputEvent> Session::TakeInput(Milliseconds now) {
  std::vector<InputEvent> replies;
  while (std::optional<InputEvent> event = decoder_.Next(now)) {
    switch (event->kind) {
      case InputKind::Key: TakeKey(event->key); break;
      case InputKind::BreakRequest: RequestBreak(); break;
      default: replies.push_back(*event); break;
    }
  }
  return replies;
}

void Session::RequestBreak() {
  if (breakFlag_ != nullptr) breakFlag_->store(true);
  QueueKey(kBreakKey);
}

PcKey Session::PopKey() {
  const PcKey key = keys_.front();
  keys_.pop_front();
  return key;
}

// Keys typed while the size notice shows are dropped: no form can be seen for them to
// act on, and a save or a leave typed blind must not happen once the page shows.
void Session::TakeKey(PcKey key) {
  if (HoldsPage()) QueueKey(key);
}

// Past the bound a key is dropped; the break key takes the last place instead, so the
// request always wakes a read (the break discards the queue anyway).
void Session::QueueKey(PcKey key) {
  if (keys_.size() < kKeyQueueCapacity)
    keys_.push_back(key);
  else if (IsBreakKey(key))
    keys_.back() = key;
}

}  // namespace console::ansi
