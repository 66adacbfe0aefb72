#include "input_decoder.h"

#include <string_view>
#include <utility>

#include "ascii_controls.h"
#include "cp437.h"
#include "key_codes.h"
#include "key_table.h"

namespace console::ansi {

namespace {

constexpr std::uint8_t kDel = 0x7F;
constexpr std::uint8_t kFirstPrintable = 0x20;
constexpr std::uint8_t kFirstNonAscii = 0x80;
constexpr std::uint8_t kStringTerminator = '\\';        // ESC \ is ST
constexpr std::uint8_t kLinuxFunctionIntroducer = '[';  // ESC [ [ A is F1 on the Linux console
constexpr std::uint8_t kRxvtShiftFinal = '$';
constexpr std::uint8_t kParameterSeparator = ';';
constexpr std::uint8_t kSubparameterSeparator = ':';
// Ctrl-\, the Unix quit key, is the break key.
constexpr std::uint8_t kBreakByte = 0x1C;
constexpr std::uint8_t kKittyFlagsFinal = 'u';
constexpr std::uint8_t kDeviceAttributesFinal = 'c';
constexpr std::uint8_t kReplyMarker = '?';
constexpr std::uint8_t kCtermReplyMarker = '=';
// CTerm's device attributes reply starts with "CTerm" in decimal, then its revision.
constexpr std::array<int, 5> kCtermName = {67, 84, 101, 114, 109};
constexpr std::uint8_t kCursorPositionFinal = 'R';
constexpr std::uint8_t kPlainNumberFinal = '~';
// xterm's modifyOtherKeys form: CSI 27 ; modifiers ; code ~.
constexpr int kModifyOtherKeysNumber = 27;

// --- Control sequence parameters --------------------------------------------------

constexpr int kAbsent = -1;
constexpr std::size_t kMaxParameters = 16;
constexpr std::size_t kMaxSubparameters = 3;
constexpr int kMaxParameterValue = 0x10FFFF;  // the largest a key report carries: a code point
constexpr int kMaxModifierParameter = 256;    // 1 + eight modifier bits
constexpr int kPressEvent = 1;
constexpr int kRepeatEvent = 2;

struct ParsedSequence {
  std::uint8_t marker = 0;  // < = > or ? before the parameters: a reply, never a key
  bool intermediate = false;
  bool broken = false;
  std::size_t count = 0;
  std::array<std::array<int, kMaxSubparameters>, kMaxParameters> parameters{};

  int Value(std::size_t index, std::size_t part = 0) const { return index < count ? parameters[index][part] : kAbsent; }
};

constexpr bool IsPrivateMarker(std::uint8_t b) { return b >= '<' && b <= '?'; }
constexpr bool IsIntermediate(std::uint8_t b) { return b >= 0x20 && b <= 0x2F; }
constexpr bool IsFinal(std::uint8_t b) { return b >= 0x40 && b <= 0x7E; }
constexpr bool IsStringIntroducer(std::uint8_t b) {
  return b == 'P' || b == ']' || b == '_' || b == '^' || b == 'X';  // DCS OSC APC PM SOS
}

ParsedSequence ParseSequence(std::span<const std::uint8_t> bytes, bool overflowed) {
  ParsedSequence parsed;
  for (auto& parameter : parsed.parameters) parameter.fill(kAbsent);
  std::size_t parameter = 0;
  std::size_t part = 0;
  for (std::size_t i = 0; i < bytes.size() && !parsed.broken; ++i) {
    const std::uint8_t b = bytes[i];
    if (IsPrivateMarker(b)) {
      parsed.marker = b;
      parsed.broken = i != 0;
    } else if (IsIntermediate(b)) {
      parsed.intermediate = true;
    } else if (parsed.intermediate) {
      parsed.broken = true;  // parameters after an intermediate
    } else if (b == kParameterSeparator) {
      parsed.broken = ++parameter == kMaxParameters;
      part = 0;
    } else if (b == kSubparameterSeparator) {
      parsed.broken = ++part == kMaxSubparameters;
    } else {
      int& value = parsed.parameters[parameter][part];
      value = (value == kAbsent ? 0 : value) * 10 + (b - '0');
      parsed.broken = value > kMaxParameterValue;
    }
    if (!parsed.broken && !IsPrivateMarker(b) && !IsIntermediate(b)) parsed.count = parameter + 1;
  }
  parsed.broken = parsed.broken || overflowed;
  return parsed;
}

// The modifier parameter as PC modifier bits: lock keys do not count, and keys held
// with Super, Hyper or Meta have no PC code.
std::optional<Modifiers> ModifiersOf(int parameter) {
  if (parameter == kAbsent || parameter == 0) return Modifiers{0};
  if (parameter > kMaxModifierParameter) return std::nullopt;
  const Modifiers bits = static_cast<Modifiers>(parameter - 1) & ~(kCapsLock | kNumLock);
  if (bits & (kSuper | kHyper | kMeta)) return std::nullopt;
  return bits;
}

// kitty's event field: press and repeat make keys, release does not.
bool IsPress(int event) { return event == kAbsent || event == kPressEvent || event == kRepeatEvent; }

// --- From what a sequence names to the PC key ----------------------------------------

InputEvent KeyEvent(PcKey key) { return InputEvent{InputKind::Key, key, 0}; }
InputEvent BreakEvent() { return InputEvent{InputKind::BreakRequest, kBreakKey, 0}; }

std::optional<InputEvent> NamedKeyEvent(NamedKey named, Modifiers modifiers) {
  const std::optional<PcKey> key = PcKeyFor(named.key, named.implied | modifiers);
  if (!key) return std::nullopt;
  return KeyEvent(*key);
}

// Ctrl with a key, given as its control byte: the PC's code for it is that byte.
InputEvent ControlCharacterEvent(std::uint8_t byte) {
  if (byte == kBreakByte) return BreakEvent();
  if (byte == 0) return KeyEvent(kCtrlAtKey);
  return KeyEvent(PcKey{byte, 0});
}

// One byte below 128 as a legacy terminal sends it, where DEL, BS, CR, LF and TAB
// stand for keys of their own.
std::optional<InputEvent> AsciiByteEvent(std::uint8_t byte) {
  if (const auto key = ControlByteKey(byte)) return NamedKeyEvent({*key}, 0);
  return ControlCharacterEvent(byte);
}

// A character key held with modifiers, as kitty reports it.
std::optional<InputEvent> CharacterEvent(char32_t character, Modifiers modifiers) {
  if (modifiers & kAlt) {
    if (const auto scan = AltScanCode(character)) return KeyEvent(PcKey{0, *scan});
    // Alt with any other key has no PC code; the key itself is what was meant.
  }
  if (modifiers & kCtrl) {
    // kitty tells Ctrl-J from Enter and Ctrl-H from Backspace, as the PC does.
    if (const auto control = ControlByteFor(character)) return ControlCharacterEvent(*control);
  }
  if (modifiers & kShift) character = ToUpperAscii(character);
  if (character < kFirstPrintable || character == kDel) return AsciiByteEvent(static_cast<std::uint8_t>(character));
  if (const auto code = UnicodeToCp437(character)) return KeyEvent(PcKey{*code, 0});
  return std::nullopt;
}

std::optional<InputEvent> CodepointEvent(int code, int modifierParameter, int event, Modifiers extra) {
  const std::optional<Modifiers> held = ModifiersOf(modifierParameter);
  if (code == kAbsent || !held || !IsPress(event)) return std::nullopt;
  const Modifiers modifiers = *held | extra;
  const auto character = static_cast<char32_t>(code);
  if (character == kKittyPause) return modifiers & kCtrl ? std::optional{BreakEvent()} : std::nullopt;
  if (const auto named = KittyNamedKey(character)) return NamedKeyEvent(*named, modifiers);
  if (const auto keypad = KittyKeypadCharacter(character)) return CharacterEvent(*keypad, modifiers);
  return CharacterEvent(character, modifiers);
}

// CSI code ; modifiers : event u
std::optional<InputEvent> KittyKeyEvent(const ParsedSequence& s, Modifiers extra) {
  if (s.count > 3) return std::nullopt;
  return CodepointEvent(s.Value(0), s.Value(1), s.Value(1, 1), extra);
}

// CSI number ; modifiers ~, and rxvt's CSI number $ / ^ / @.
std::optional<InputEvent> NumberFormEvent(const ParsedSequence& s, std::uint8_t final, Modifiers extra) {
  if (s.Value(0) == kModifyOtherKeysNumber && final == kPlainNumberFinal && s.count == 3)
    return CodepointEvent(s.Value(2), s.Value(1), kAbsent, extra);
  const std::optional<NamedKey> named = NumberFormKey(s.Value(0));
  const std::optional<Modifiers> held = ModifiersOf(s.Value(1));
  if (!named || !held || s.count > 2 || !IsPress(s.Value(1, 1))) return std::nullopt;
  return NamedKeyEvent(*named, *held | *NumberFormSuffixModifiers(final) | extra);
}

// CSI 1 ; modifiers letter, SS3 letter and SS3 modifiers letter. A first parameter
// other than 1 makes it no key: CSI row ; column R is a cursor position report.
std::optional<InputEvent> LetterFormEvent(std::uint8_t introducer, const ParsedSequence& s, std::uint8_t final,
                                          Modifiers extra) {
  int modifierParameter = kAbsent;
  if (s.count == 1 && introducer == kSs3Introducer) {
    modifierParameter = s.Value(0);
  } else if (s.count > 2 || (s.Value(0) != kAbsent && s.Value(0) != 1)) {
    return std::nullopt;
  } else {
    modifierParameter = s.Value(1);
  }
  const std::optional<Modifiers> held = ModifiersOf(modifierParameter);
  if (!held || !IsPress(s.Value(1, 1))) return std::nullopt;
  if (const auto named = LetterFormKey(introducer, final)) return NamedKeyEvent(*named, *held | extra);
  if (introducer != kSs3Introducer) return std::nullopt;
  if (const auto keypad = KeypadCharacter(final)) return CharacterEvent(*keypad, *held | extra);
  return std::nullopt;
}

std::optional<InputEvent> KeySequenceEvent(std::uint8_t introducer, const ParsedSequence& s, std::uint8_t final,
                                           Modifiers extra) {
  if (s.broken || s.intermediate || s.marker != 0) return std::nullopt;
  if (introducer == kCsiIntroducer && final == kKittyFlagsFinal) return KittyKeyEvent(s, extra);
  // CSI @ alone is CTerm's Insert; with a number it is rxvt's Ctrl-Shift form.
  if (introducer == kCsiIntroducer && NumberFormSuffixModifiers(final) && s.count > 0)
    return NumberFormEvent(s, final, extra);
  return LetterFormEvent(introducer, s, final, extra);
}

bool NamesCterm(const ParsedSequence& s) {
  for (std::size_t at = 0; at < kCtermName.size(); ++at)
    if (s.Value(at) != kCtermName[at]) return false;
  return true;
}

// Replies to the host's queries: CSI ? flags u, CSI ? ... c and CTerm's CSI = ... c.
// Others are dropped.
std::optional<InputEvent> ReplyEvent(const ParsedSequence& s, std::uint8_t final) {
  if (s.intermediate) return std::nullopt;
  if (s.marker == kCtermReplyMarker && final == kDeviceAttributesFinal && NamesCterm(s))
    return InputEvent{InputKind::CtermAttributes, {}, 0};
  if (s.marker != kReplyMarker) return std::nullopt;
  if (final == kKittyFlagsFinal && !s.broken && s.count <= 1)
    return InputEvent{InputKind::KittyFlags, {}, s.Value(0) == kAbsent ? 0 : s.Value(0)};
  // A long attribute list may overflow what is kept; it is still the reply.
  if (final == kDeviceAttributesFinal) return InputEvent{InputKind::DeviceAttributes, {}, 0};
  return std::nullopt;
}

// DECRQSS's answer for the cursor style: DCS 1 $ r Ps SP q ST (0 $ r for "not known").
constexpr std::uint8_t kDcsIntroducer = 'P';
constexpr std::string_view kCursorStyleReplyStart = "1$r";
constexpr std::string_view kCursorStyleReplyEnd = " q";
constexpr std::size_t kMaxCursorStyleDigits = 2;

std::optional<InputEvent> StringReplyEvent(std::uint8_t introducer, std::span<const std::uint8_t> text,
                                           bool overflowed) {
  if (introducer != kDcsIntroducer || overflowed) return std::nullopt;
  const std::string_view reply(reinterpret_cast<const char*>(text.data()), text.size());
  if (!reply.starts_with(kCursorStyleReplyStart) || !reply.ends_with(kCursorStyleReplyEnd)) return std::nullopt;
  const std::string_view digits = reply.substr(
      kCursorStyleReplyStart.size(), reply.size() - kCursorStyleReplyStart.size() - kCursorStyleReplyEnd.size());
  if (digits.empty() || digits.size() > kMaxCursorStyleDigits) return std::nullopt;
  int style = 0;
  for (const char digit : digits) {
    if (digit < '0' || digit > '9') return std::nullopt;
    style = style * 10 + (digit - '0');
  }
  return InputEvent{InputKind::CursorStyle, {}, style};
}

// CSI row ; col R from a row other than 1 is no key; from row 1 it is F3 with modifiers
// unless replies are awaited.
bool IsCursorPositionReport(std::uint8_t introducer, const ParsedSequence& s, std::uint8_t final, bool repliesAwaited) {
  return introducer == kCsiIntroducer && final == kCursorPositionFinal && s.count == 2 &&
         (s.Value(0) != 1 || repliesAwaited);
}

// CSI row ; col R, both given.
std::optional<InputEvent> CursorPositionEvent(const ParsedSequence& s) {
  if (s.broken || s.intermediate || s.count != 2 || s.Value(0) == kAbsent || s.Value(1) == kAbsent) return std::nullopt;
  InputEvent event{InputKind::CursorPosition, {}, 0};
  event.position = CursorPosition{s.Value(1), s.Value(0)};
  return event;
}

constexpr InputEvent kEscapeEvent{InputKind::Key, PcKey{kKeyEscape, 0}, 0};

// UTF-8 lead bytes: how many bytes follow, the bits the lead carries, and the
// smallest code point that needs this length (anything below is over-long).
struct Utf8Lead {
  std::uint8_t first, last;
  int following;
  std::uint8_t valueMask;
  char32_t minimum;
};
// clang-format off
constexpr std::array<Utf8Lead, 3> kUtf8Leads = {{
    {0xC2, 0xDF, 1, 0x1F, 0x80}, {0xE0, 0xEF, 2, 0x0F, 0x800}, {0xF0, 0xF4, 3, 0x07, 0x10000},
}};
// clang-format on
constexpr std::uint8_t kContinuationMask = 0xC0;
constexpr std::uint8_t kContinuationBits = 0x80;
constexpr std::uint8_t kContinuationValueMask = 0x3F;
constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char32_t kFirstSurrogate = 0xD800;
constexpr char32_t kLastSurrogate = 0xDFFF;

}  // namespace

InputDecoder::InputDecoder() = default;

void InputDecoder::Feed(std::span<const std::uint8_t> bytes, Milliseconds now) {
  for (const std::uint8_t byte : bytes) {
    ExpireIfDue(now);
    lastByteTime_ = now;
    Take(byte);
  }
}

std::optional<InputEvent> InputDecoder::Next(Milliseconds now) {
  ExpireIfDue(now);
  if (events_.empty()) return std::nullopt;
  const InputEvent event = events_.front();
  events_.pop_front();
  return event;
}

// A partial character waits for its next byte without a deadline: no time can make
// it a key, and the next byte decides it either way.
std::optional<Milliseconds> InputDecoder::Deadline() const {
  if (state_ == State::Ground || state_ == State::Utf8) return std::nullopt;
  // What waits may be the start of an awaited reply, which may take its time.
  if (repliesAwaitedUntil_) return repliesAwaitedUntil_;
  if (kittyKeyboard_) return std::nullopt;
  return lastByteTime_ + escapeDeadline_;
}

void InputDecoder::SetEscapeDeadline(Milliseconds deadline) { escapeDeadline_ = deadline; }

void InputDecoder::SetKittyKeyboard(bool granted) { kittyKeyboard_ = granted; }

void InputDecoder::SetGlyphEncoding(GlyphEncoding encoding) { encoding_ = encoding; }

void InputDecoder::AwaitReplies(Milliseconds sentAt) {
  queriesSentAt_ = sentAt;
  repliesAwaitedUntil_ = sentAt + kReplyTimeLimit;
}

std::size_t InputDecoder::PendingByteCount() const {
  if (state_ == State::Sequence || InString()) return sequenceLength_;
  if (state_ == State::Utf8) return utf8Length_;
  return 0;
}

bool InputDecoder::InString() const { return state_ == State::String || state_ == State::StringEscape; }

// Strings are read only while replies are awaited: one still open when the awaiting
// ends is given up with it.
void InputDecoder::ExpireIfDue(Milliseconds now) {
  if (repliesAwaitedUntil_ && now >= *repliesAwaitedUntil_) {
    repliesAwaitedUntil_.reset();
    if (InString()) GiveUpString();
  }
  const std::optional<Milliseconds> deadline = Deadline();
  if (deadline && now >= *deadline) GiveUpOnDeadline();
}

// Nothing more came in time: a lone ESC is the Esc key (ESC ESC two of them), ESC and
// an introducer alone is Alt with that key, and anything longer was a sequence cut
// short, dropped whole: never the Esc key. (A string never gets here: it ends with
// the awaiting of replies.)
void InputDecoder::GiveUpOnDeadline() {
  if (state_ == State::Escape) {
    state_ = State::Ground;
    EmitPrefixEscape();
    Emit(kEscapeEvent);
  } else if (state_ == State::Sequence && sequenceLength_ == 0 && !sequenceOverflow_) {
    ResolveLoneIntroducer();
  } else {
    DropSequence();
  }
}

// A string with nothing in it was Alt with its introducer's key; one with something
// was a reply cut short.
void InputDecoder::GiveUpString() {
  const bool onlyIntroducer = state_ == State::String && !stringHasContent_;
  state_ = State::Ground;
  if (onlyIntroducer) ResolveAltByte(introducer_);
}

void InputDecoder::Take(std::uint8_t byte) {
  switch (state_) {
    case State::Ground: TakeGround(byte); break;
    case State::Escape: TakeAfterEscape(byte); break;
    case State::Sequence: TakeSequenceByte(byte); break;
    case State::LinuxFunction: TakeLinuxFunctionByte(byte); break;
    case State::String: TakeStringByte(byte); break;
    case State::StringEscape: TakeStringEscapeByte(byte); break;
    case State::Utf8: TakeUtf8Byte(byte); break;
  }
}

// Enter is CR; LF is Ctrl-J, the PC's 10 as for Ctrl-Enter. A link that ends its lines
// with CR LF or CR NUL (telnet, some serial lines) sends one of them after the CR of one
// Enter, and it is no key.
void InputDecoder::TakeGround(std::uint8_t byte) {
  const bool afterCarriageReturn = std::exchange(afterCarriageReturn_, byte == ascii::kCarriageReturn);
  if (afterCarriageReturn && (byte == ascii::kLineFeed || byte == ascii::kNul)) return;
  if (byte == ascii::kEscape) {
    state_ = State::Escape;
    escapePrefix_ = false;
  } else if (byte < kFirstNonAscii) {
    Emit(AsciiByteEvent(byte));
  } else if (encoding_ == GlyphEncoding::Cp437) {
    Emit(KeyEvent(PcKey{byte, 0}));
  } else {
    StartUtf8(byte);
  }
}

void InputDecoder::TakeAfterEscape(std::uint8_t byte) {
  if (byte == ascii::kEscape) {
    if (escapePrefix_) Emit(kEscapeEvent);
    escapePrefix_ = true;
  } else if (byte == kCsiIntroducer || byte == kSs3Introducer) {
    StartSequence(byte);
  } else if (IsStringIntroducer(byte) && repliesAwaitedUntil_) {
    StartString(byte);
  } else {
    ResolveAltByte(byte);
  }
}

// ESC and a byte that starts no sequence: Alt with that key. Where the PC has no code
// for Alt with it, the key itself, as the kitty forms give it; never the Esc key.
void InputDecoder::ResolveAltByte(std::uint8_t byte) {
  state_ = State::Ground;
  EmitPrefixEscape();
  // clang-format off
  if (const auto scan = AltScanCode(byte)) {
    Emit(KeyEvent(PcKey{0, *scan}));
  } else if (const auto key = ControlByteKey(byte)) {
    Emit(NamedKeyEvent({*key}, kAlt));  // Alt-Tab has no code: nothing
  } else {
    TakeGround(byte);
  }
  // clang-format on
}

// ESC [ or ESC O and nothing of a sequence after it: Alt with [ or O, or an arrow cut
// short whose prefix ESC was Alt's. Either way no Esc.
void InputDecoder::ResolveLoneIntroducer() {
  escapePrefix_ = false;
  ResolveAltByte(introducer_);
}

void InputDecoder::StartSequence(std::uint8_t introducer) {
  state_ = State::Sequence;
  introducer_ = introducer;
  sequenceLength_ = 0;
  sequenceOverflow_ = false;
}

void InputDecoder::TakeSequenceByte(std::uint8_t byte) {
  const bool firstByte = sequenceLength_ == 0 && !sequenceOverflow_;
  const bool privateSequence = !firstByte && IsPrivateMarker(sequence_[0]);
  // rxvt ends Shift forms with $, which elsewhere is an intermediate (CSI ? 1036 ; 1 $ y).
  const bool rxvtShiftFinal = byte == kRxvtShiftFinal && introducer_ == kCsiIntroducer && !privateSequence;
  if (byte == ascii::kEscape || byte < kFirstPrintable || byte >= kDel) {
    // Cut off by a new ESC or a key: the old sequence is given up, the new one kept.
    if (firstByte)
      ResolveLoneIntroducer();
    else
      DropSequence();
    TakeGround(byte);
  } else if (firstByte && introducer_ == kCsiIntroducer && byte == kLinuxFunctionIntroducer) {
    state_ = State::LinuxFunction;
  } else if (IsFinal(byte) || rxvtShiftFinal) {
    FinishSequence(byte);
  } else if (sequenceLength_ < sequence_.size()) {
    sequence_[sequenceLength_++] = byte;
  } else {
    sequenceOverflow_ = true;
  }
}

// A reply after ESC ESC: the first ESC was the Esc key, as no reply comes with Alt. A
// key sequence after it: the ESC was Alt. Any other sequence is no key at all.
void InputDecoder::FinishSequence(std::uint8_t final) {
  state_ = State::Ground;
  const ParsedSequence parsed = ParseSequence({sequence_.data(), sequenceLength_}, sequenceOverflow_);
  const bool prefixed = std::exchange(escapePrefix_, false);
  if (parsed.marker != 0) {
    if (prefixed) Emit(kEscapeEvent);
    if (introducer_ == kCsiIntroducer) AnswerQuery(ReplyEvent(parsed, final));
    return;
  }
  if (IsCursorPositionReport(introducer_, parsed, final, repliesAwaitedUntil_.has_value())) {
    if (prefixed) Emit(kEscapeEvent);
    Emit(CursorPositionEvent(parsed));
    return;
  }
  Emit(KeySequenceEvent(introducer_, parsed, final, prefixed ? kAlt : 0));
}

// The device attributes reply answers the last query: the awaiting ends, and the
// time it took is the round trip to the terminal.
void InputDecoder::AnswerQuery(std::optional<InputEvent> reply) {
  if (reply && (reply->kind == InputKind::DeviceAttributes || reply->kind == InputKind::CtermAttributes)) {
    reply->value = queriesSentAt_ ? static_cast<int>(lastByteTime_ - *queriesSentAt_) : 0;
    queriesSentAt_.reset();
    repliesAwaitedUntil_.reset();
  }
  Emit(reply);
}

void InputDecoder::TakeLinuxFunctionByte(std::uint8_t byte) {
  if (byte == ascii::kEscape || byte < kFirstPrintable || byte >= kDel) {
    DropSequence();
    TakeGround(byte);
    return;
  }
  state_ = State::Ground;
  const bool prefixed = std::exchange(escapePrefix_, false);
  if (const std::optional<KeyName> key = LinuxFunctionKey(byte)) Emit(NamedKeyEvent({*key}, prefixed ? kAlt : 0));
}

// A string's text is kept as far as it fits: the one string reply read is short.
void InputDecoder::StartString(std::uint8_t introducer) {
  EmitPrefixEscape();
  state_ = State::String;
  introducer_ = introducer;
  stringHasContent_ = false;
  sequenceLength_ = 0;
  sequenceOverflow_ = false;
}

// The break key gets through even here: no reply holds its byte.
void InputDecoder::TakeStringByte(std::uint8_t byte) {
  if (byte == ascii::kBell) {
    state_ = State::Ground;
  } else if (byte == ascii::kEscape) {
    state_ = State::StringEscape;
  } else if (byte == kBreakByte) {
    state_ = State::Ground;
    Emit(BreakEvent());
  } else {
    stringHasContent_ = true;
    if (sequenceLength_ < sequence_.size())
      sequence_[sequenceLength_++] = byte;
    else
      sequenceOverflow_ = true;
  }
}

void InputDecoder::TakeStringEscapeByte(std::uint8_t byte) {
  if (byte == kStringTerminator) {
    state_ = State::Ground;
    Emit(StringReplyEvent(introducer_, {sequence_.data(), sequenceLength_}, sequenceOverflow_));
    return;
  }
  // Not ST: the string was cut off, and this ESC starts something new.
  state_ = State::Escape;
  escapePrefix_ = false;
  TakeAfterEscape(byte);
}

void InputDecoder::StartUtf8(std::uint8_t lead) {
  for (const Utf8Lead& form : kUtf8Leads) {
    if (lead < form.first || lead > form.last) continue;
    state_ = State::Utf8;
    utf8Value_ = lead & form.valueMask;
    utf8Remaining_ = form.following;
    utf8Minimum_ = form.minimum;
    utf8Length_ = 1;
    return;
  }
  // A stray continuation byte or an invalid lead: dropped.
}

void InputDecoder::TakeUtf8Byte(std::uint8_t byte) {
  if ((byte & kContinuationMask) != kContinuationBits) {
    state_ = State::Ground;  // the character was cut short: dropped
    TakeGround(byte);
    return;
  }
  utf8Value_ = (utf8Value_ << 6) | (byte & kContinuationValueMask);
  ++utf8Length_;
  if (--utf8Remaining_ > 0) return;
  state_ = State::Ground;
  const bool valid = utf8Value_ >= utf8Minimum_ && utf8Value_ <= kLastCodePoint &&
                     (utf8Value_ < kFirstSurrogate || utf8Value_ > kLastSurrogate);
  if (valid) Emit(CharacterEvent(utf8Value_, 0));
}

// A sequence cut short, with the ESC before it that was its Alt.
void InputDecoder::DropSequence() {
  state_ = State::Ground;
  escapePrefix_ = false;
}

void InputDecoder::EmitPrefixEscape() {
  if (std::exchange(escapePrefix_, false)) Emit(kEscapeEvent);
}

void InputDecoder::Emit(std::optional<InputEvent> event) {
  if (event) events_.push_back(*event);
}

}  // namespace console::ansi
