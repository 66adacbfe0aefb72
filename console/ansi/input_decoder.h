// Turns the bytes a terminal sends into input events: PC keys, the break request and
// the replies to the host's queries. A pure object: bytes and the time they arrived
// go in, events come out; it never reads a clock or a file itself.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>

#include "console_host.h"
#include "terminal_profile.h"

namespace console::ansi {

using Milliseconds = std::int64_t;

// A lone ESC is told from the start of a sequence by a deadline: the Esc key when
// nothing follows in time. On a local terminal a sequence's bytes come together and
// this is quick enough not to be felt.
constexpr Milliseconds kLocalEscapeDeadline = 40;
// Over a link a sequence's bytes can arrive apart, by up to about a round trip;
// twice the round trip covers that, up to where a slow Esc starts to annoy.
constexpr Milliseconds kRoundTripsPerDeadline = 2;
constexpr Milliseconds kLongestEscapeDeadline = 500;
// Behind a BBS a client may send Alt with a letter as two writes (SyncTERM sends its Alt-S,
// the save key, as ESC and then s), and the BBS relaying them can hold them apart by more
// than a round trip measured once. A split Alt-S taken for Esc leaves a form unsaved, while
// a bare Esc there only leaves a screen: so it waits at least this long.
constexpr Milliseconds kBbsShortestEscapeDeadline = 300;
enum class EscapeLink { Terminal, Bbs };
// The Esc deadline for a link whose answer to a query took `roundTrip`.
constexpr Milliseconds EscapeDeadlineFor(Milliseconds roundTrip, EscapeLink link = EscapeLink::Terminal) {
  const Milliseconds shortest = link == EscapeLink::Bbs ? kBbsShortestEscapeDeadline : kLocalEscapeDeadline;
  return std::clamp(roundTrip * kRoundTripsPerDeadline, shortest, kLongestEscapeDeadline);
}

// How long after a query its reply may still come; after that none is awaited.
constexpr Milliseconds kReplyTimeLimit = 1000;

// clang-format off
enum class InputKind {
  Key,             // `key` holds the PC key
  BreakRequest,    // the terminal's break key (Ctrl-\, or Ctrl-Break where it is reported)
  KittyFlags,      // reply to the kitty keyboard protocol query; `value` holds the flags
  DeviceAttributes,// reply to the primary device attributes query; `value` holds the
                   // time it took since AwaitReplies, or 0 when none was awaited
  CtermAttributes, // the same reply from SyncTERM's CTerm, CSI = 67;84;101;114;109;... c
                   // ("CTerm" in decimal): the client is CTerm; `value` as above
  CursorStyle,     // DECRQSS's reply for DECSCUSR; `value` holds the style's number
  CursorPosition,  // a cursor position report, CSI row ; col R; `position` holds it
};
// clang-format on

struct InputEvent {
  InputKind kind = InputKind::Key;
  PcKey key{};
  int value = 0;
  CursorPosition position{};
  friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

class InputDecoder {
 public:
  InputDecoder();
  // Bytes read from the terminal at time `now`.
  void Feed(std::span<const std::uint8_t> bytes, Milliseconds now);
  // The next complete input, deciding a pending Esc once its deadline has passed.
  std::optional<InputEvent> Next(Milliseconds now);
  // While bytes wait for more: the time by which Next must be called again even if
  // no byte comes. Empty when nothing waits.
  std::optional<Milliseconds> Deadline() const;

  // The Esc deadline fitted to the link; kLocalEscapeDeadline until told.
  void SetEscapeDeadline(Milliseconds deadline);
  // How a byte from 128 up comes: the first of a UTF-8 character, or a CP437 character
  // of its own (a BBS client's ó is 0xA2). UTF-8 until told.
  void SetGlyphEncoding(GlyphEncoding encoding);
  // Where the kitty keyboard protocol is granted every key comes as one whole
  // sequence, Esc too: nothing is decided by time, a split sequence waits for its rest.
  void SetKittyKeyboard(bool granted);
  // Queries went out at `sentAt`, the device attributes query last. Until its reply,
  // or kReplyTimeLimit, ESC P, ESC ], ESC _, ESC ^ and ESC X open a reply's string and
  // anything pending may be a reply's start, so it waits. Otherwise those are Alt
  // with that key, which sends the same bytes. Until then too CSI 1 ; col R is a cursor
  // position report rather than F3 with modifiers (from any other row it always is).
  void AwaitReplies(Milliseconds sentAt);

  // The bytes kept for a sequence not yet complete; never more than kMaxPendingBytes,
  // whatever arrives (a longer sequence is read to its end and dropped).
  static constexpr std::size_t kMaxPendingBytes = 64;
  std::size_t PendingByteCount() const;

 private:
  // clang-format off
  enum class State : std::uint8_t {
    Ground,         // between keys
    Escape,         // after ESC
    Sequence,       // after ESC [ or ESC O, up to the final byte
    LinuxFunction,  // after ESC [ [
    String,         // inside a DCS, OSC, APC, PM or SOS string
    StringEscape,   // after ESC inside a string: ST or the start of something new
    Utf8,           // inside a multi-byte character
  };
  // clang-format on

  void Take(std::uint8_t byte);
  void TakeGround(std::uint8_t byte);
  void TakeAfterEscape(std::uint8_t byte);
  void TakeSequenceByte(std::uint8_t byte);
  void TakeLinuxFunctionByte(std::uint8_t byte);
  void TakeStringByte(std::uint8_t byte);
  void TakeStringEscapeByte(std::uint8_t byte);
  void TakeUtf8Byte(std::uint8_t byte);
  void StartSequence(std::uint8_t introducer);
  void StartString(std::uint8_t introducer);
  void StartUtf8(std::uint8_t lead);
  void FinishSequence(std::uint8_t final);
  void ResolveAltByte(std::uint8_t byte);
  void ResolveLoneIntroducer();
  void DropSequence();
  void AnswerQuery(std::optional<InputEvent> reply);
  bool InString() const;
  void ExpireIfDue(Milliseconds now);
  void GiveUpOnDeadline();
  void GiveUpString();
  void EmitPrefixEscape();
  void Emit(std::optional<InputEvent> event);

  State state_ = State::Ground;
  // ESC ESC: the first one is Alt if a key sequence follows, the Esc key if a reply
  // or a key without a sequence follows.
  bool escapePrefix_ = false;
  bool afterCarriageReturn_ = false;  // the last byte was a CR in the ground state
  std::uint8_t introducer_ = 0;
  std::array<std::uint8_t, kMaxPendingBytes> sequence_{};
  std::size_t sequenceLength_ = 0;
  bool sequenceOverflow_ = false;
  bool stringHasContent_ = false;
  char32_t utf8Value_ = 0;
  char32_t utf8Minimum_ = 0;
  int utf8Remaining_ = 0;
  std::size_t utf8Length_ = 0;
  Milliseconds lastByteTime_ = 0;
  Milliseconds escapeDeadline_ = kLocalEscapeDeadline;
  bool kittyKeyboard_ = false;
  GlyphEncoding encoding_ = GlyphEncoding::Utf8;
  // When the last queries went out, until the device attributes reply comes.
  std::optional<Milliseconds> queriesSentAt_;
  // Set while their replies are awaited: the time the awaiting ends at the latest.
  std::optional<Milliseconds> repliesAwaitedUntil_;
  std::deque<InputEvent> events_;
};

}  // namespace console::ansi
