/*
 * Runs a program's output through a state machine, one byte at a time, and records the terminal
 * modes and requests found in it. The state lasts between calls of Feed, so a sequence may be
 * split anywhere. Step collects the parts of a sequence and hands them over at its end to
 * FinishCsi or FinishString, which update the records that the queries read. Plain text leaves no
 * trace.
 */
#include "mode_tracker.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace rig {

namespace {

constexpr char kEscape = '\x1b';
constexpr char kBellCharacter = '\x07';
constexpr char kStringTerminatorFinal = '\\';
constexpr char kCsiIntroducer = '[';
constexpr char kPrivateLeader = '?';
constexpr char kKittyPushLeader = '>';
constexpr char kKittyPopLeader = '<';
constexpr char kCursorStyleIntermediate = ' ';
constexpr char kDcsIntroducer = 'P';
constexpr std::string_view kCursorStyleQuery = "$q q";  // DECRQSS for DECSCUSR
constexpr char kWindowOpsFinal = 't';
constexpr int kResizeTextArea = 8;

bool IsStringIntroducer(char byte) {
  // OSC, DCS, APC and PM carry text that must not be read as controls.
  return byte == ']' || byte == 'P' || byte == '_' || byte == '^';
}
bool IsParameterByte(char byte) { return byte >= 0x30 && byte <= 0x3f; }
bool IsIntermediateByte(char byte) { return byte >= 0x20 && byte <= 0x2f; }
bool IsFinalByte(char byte) { return byte >= 0x40 && byte <= 0x7e; }

// The numbers of "1;25;7", an empty field counting as `missing`.
std::vector<int> Numbers(std::string_view text, int missing) {
  std::vector<int> numbers;
  std::size_t start = 0;
  // With <= an empty text still gives one field, so callers may take front() unchecked; "5;" gives
  // 5 and then `missing`.
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(';', start), text.size());
    int value = missing;
    // from_chars leaves the value alone when no digit comes first, so "?25" would read as
    // `missing`; callers cut the leader off before the numbers they need.
    if (end > start) std::from_chars(text.data() + start, text.data() + end, value);
    numbers.push_back(value);
    start = end + 1;
  }
  return numbers;
}

}  // namespace

void ModeTracker::Feed(std::string_view bytes) {
  for (char byte : bytes) Step(byte);
}

void ModeTracker::Step(char byte) {
  switch (state_) {
    case State::Ground:
      if (byte == kEscape) state_ = State::Escape;
      return;
    case State::Escape:
      if (byte == kCsiIntroducer) {
        params_.clear();
        intermediates_.clear();
        state_ = State::Csi;
      } else {
        // Other two-byte escapes, such as ESC 7, end here and are not recorded.
        state_ = IsStringIntroducer(byte) ? State::String : State::Ground;
        inDcs_ = byte == kDcsIntroducer;
        string_.clear();
      }
      return;
    case State::Csi:
      if (IsParameterByte(byte)) {
        params_ += byte;
      } else if (IsIntermediateByte(byte)) {
        intermediates_ += byte;
      } else {
        if (IsFinalByte(byte)) FinishCsi(byte);
        // An escape inside an unfinished sequence drops it and begins the next one.
        state_ = byte == kEscape ? State::Escape : State::Ground;
      }
      return;
    case State::String:
      // A string ended by a bell skips FinishString, so it is not counted as a query.
      if (byte == kBellCharacter) state_ = State::Ground;
      if (byte == kEscape) state_ = State::StringEscape;
      if (byte != kBellCharacter && byte != kEscape) string_ += byte;
      return;
    case State::StringEscape:
      state_ = byte == kStringTerminatorFinal ? State::Ground : State::String;
      if (state_ == State::Ground) FinishString();
      return;
  }
}

void ModeTracker::FinishCsi(char final) {
  const char leader = params_.empty() ? '\0' : params_.front();
  if (leader == kPrivateLeader && intermediates_.empty()) {
    if (final == 'h') RecordPrivateModes(ModeAction::Set);
    if (final == 'l') RecordPrivateModes(ModeAction::Reset);
    if (final == 's') RecordPrivateModes(ModeAction::Save);
    if (final == 'r') RecordPrivateModes(ModeAction::Restore);
    return;
  }
  if (final == 'q' && intermediates_ == std::string(1, kCursorStyleIntermediate)) {
    // A sequence without a number records style 0.
    lastCursorStyle_ = Numbers(params_, 0).front();
    ++cursorStyleCount_;
    return;
  }
  if (final == kWindowOpsFinal && intermediates_.empty() && leader != kPrivateLeader) {
    const std::vector<int> numbers = Numbers(params_, 0);
    // "8;25;80" is kept as {25, 80}; other window operations are ignored.
    if (numbers.size() == 3 && numbers[0] == kResizeTextArea) textAreaRequests_.push_back({numbers[1], numbers[2]});
    return;
  }
  if (final == 'u' && leader == kKittyPushLeader) {
    ++kittyDepth_;
  } else if (final == 'u' && leader == kKittyPopLeader) {
    // A pop without a number takes one level. With a depth of 1, "<3u" adds 2 to the pops past
    // empty and leaves the depth at 0; the excess has to be worked out before the depth changes.
    const int pops = Numbers(std::string_view(params_).substr(1), 1).front();
    kittyPopsPastEmpty_ += std::max(0, pops - kittyDepth_);
    kittyDepth_ = std::max(0, kittyDepth_ - pops);
  }
}

void ModeTracker::FinishString() {
  if (inDcs_ && string_ == kCursorStyleQuery) ++cursorStyleQueries_;
}

void ModeTracker::RecordPrivateModes(ModeAction action) {
  // One sequence may name several modes: "?25;1049h" marks both as set.
  for (int mode : Numbers(std::string_view(params_).substr(1), 0)) {
    lastAction_[mode] = action;
    // A later reset does not clear this mark, which is how EverSet differs from LastAction.
    if (action == ModeAction::Set) everSet_[mode] = true;
  }
}

std::optional<ModeAction> ModeTracker::LastAction(int mode) const {
  const auto found = lastAction_.find(mode);
  if (found == lastAction_.end()) return std::nullopt;
  return found->second;
}

bool ModeTracker::EverSet(int mode) const { return everSet_.contains(mode); }

bool ModeTracker::AlternateScreenEverRequested() const {
  return EverSet(kAlternateScreenMode) || EverSet(kAlternateScreenClearMode) || EverSet(kAlternateScreenSaveCursorMode);
}

}  // namespace rig
