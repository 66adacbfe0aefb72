// The key decoder: what each terminal family sends, split anywhere, the Esc deadline
// with time passed in, garbage before good keys, and replies that are no keys.
#include "key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using console::PcKey;
using console::terminal::InputEvent;
using console::terminal::InputKind;
using console::terminal::kEscapeDeadline;
using console::terminal::KeyDecoder;
using console::terminal::Milliseconds;
using Events = std::vector<InputEvent>;

// An ordinary key carries its character in the code byte and leaves the scan byte 0, so Key('a')
// is the pair 97,0. The cast keeps eight bits, which is enough for the whole CP437 range, such as
// Key(255).
InputEvent Key(int code) { return {InputKind::Key, PcKey{static_cast<std::uint8_t>(code), 0}, 0}; }
// A key without a character has code 0 and is told apart by its scan byte alone: Ext(72), the Up
// arrow, is the pair 0,72.
InputEvent Ext(int scan) { return {InputKind::Key, PcKey{0, static_cast<std::uint8_t>(scan)}, 0}; }
const InputEvent kEsc = Key(27);
// The break request has a kind of its own, so a test that expects it fails if the decoder hands
// out a plain Key(3) instead.
const InputEvent kBreak{InputKind::BreakRequest, console::kBreakKey, 0};
InputEvent Flags(int value) { return {InputKind::KittyFlags, {}, value}; }
// The value is 0 whatever attributes the terminal lists, so the tests expect only the fact of the
// reply and not its parameters.
const InputEvent kDeviceAttributes{InputKind::DeviceAttributes, {}, 0};

// The span only borrows the string's bytes, so the string must live until Feed returns; a
// temporary in the same call expression does. The length comes from size(), which lets a NUL byte
// through as input.
std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Asks for events at one fixed time until there are none. Because the time stands still, an Esc
// whose deadline lies after now stays pending in the decoder and can still be joined by later
// bytes.
Events Drain(KeyDecoder& decoder, Milliseconds now) {
  Events events;
  while (auto event = decoder.Next(now)) events.push_back(*event);
  return events;
}

// Everything fed at once, then long enough for any pending Esc to be decided.
Events DecodeWhole(const std::string& bytes) {
  KeyDecoder decoder;
  // Feeding at 0 and draining at exactly kEscapeDeadline is enough, since the deadline itself
  // already counts as passed.
  decoder.Feed(Bytes(bytes), 0);
  return Drain(decoder, kEscapeDeadline);
}

// One byte a read, each just inside the deadline after the one before.
Events DecodeByteByByte(const std::string& bytes) {
  KeyDecoder decoder;
  Events events;
  Milliseconds now = 0;
  for (const char byte : bytes) {
    const std::string one(1, byte);
    decoder.Feed(Bytes(one), now);
    // Draining after each byte brings out decisions made too early: if ESC were reported before
    // its "[A" arrived, the list would hold an Esc and two characters instead of one arrow.
    for (const InputEvent& event : Drain(decoder, now)) events.push_back(event);
    // The gap restarts with each byte, so a long sequence may take many deadlines in total and
    // must still decode as one key.
    now += kEscapeDeadline - 1;
  }
  // By now the clock is already kEscapeDeadline - 1 past the last byte; one more full deadline
  // settles whatever is still pending.
  for (const InputEvent& event : Drain(decoder, now + kEscapeDeadline)) events.push_back(event);
  return events;
}

// Writes each event as {kind code,scan value}, all as numbers, so control codes stay readable in a
// failure message. Ext(72) ends as "0,72 0}" after its kind.
std::string Describe(const Events& events) {
  std::string text;
  for (const InputEvent& e : events)
    text += "{" + std::to_string(static_cast<int>(e.kind)) + " " + std::to_string(e.key.code) + "," +
            std::to_string(e.key.scan) + " " + std::to_string(e.value) + "} ";
  return text;
}

// The expected list is complete: an empty one means the bytes must be swallowed without any event.
struct Case {
  std::string bytes;
  Events expected;
};

// Checks each case alone in one read and alone byte by byte, then all cases joined into one read.
// In the joined run the next case follows at once, so a case that needs the deadline to end it can
// change meaning with its neighbour: ESC ESC followed by a case starting with "s" would become Esc
// and Alt-S. Keep this in mind when adding or reordering cases.
void ExpectDecodes(const std::vector<Case>& cases) {
  std::string all;
  Events allExpected;
  for (const Case& c : cases) {
    // The decoding inside the message runs again only when the comparison has failed.
    EXPECT_EQ(DecodeWhole(c.bytes), c.expected)
        << testing::PrintToString(c.bytes) << " gave " << Describe(DecodeWhole(c.bytes));
    EXPECT_EQ(DecodeByteByByte(c.bytes), c.expected)
        << testing::PrintToString(c.bytes) << " byte by byte gave " << Describe(DecodeByteByByte(c.bytes));
    all += c.bytes;
    allExpected.insert(allExpected.end(), c.expected.begin(), c.expected.end());
  }
  // Back to back in one read: no sequence leaves anything behind for the next.
  EXPECT_EQ(DecodeWhole(all), allExpected) << Describe(DecodeWhole(all));
}

// The UTF-8 cases go through Unicode to CP437: C3 A9 is U+00E9, which is 130 there, and E2 96 91
// is U+2591, which is 176. The NUL case is built with std::string(1, '\0') because a string made
// from a literal would end before it.
TEST(KeyDecoder, OrdinaryKeysAndControlBytes) {
  ExpectDecodes({
      {"a", {Key('a')}},
      {"Z", {Key('Z')}},
      {" ~", {Key(' '), Key('~')}},
      {"\x7f", {Key(8)}},
      {"\x08", {Key(8)}},  // Backspace as DEL or BS
      {"\r", {Key(13)}},
      {"\n", {Key(13)}},
      {"\t", {Key(9)}},
      {"\x01", {Key(1)}},
      {"\x13", {Key(19)}},
      {"\x11", {Key(17)}},
      {"\x03", {Key(3)}},
      {"\x1a", {Key(26)}},
      {"\x1c", {kBreak}},
      {std::string(1, '\0'), {Ext(3)}},
      {"\x1d", {Key(29)}},
      // UTF-8 to CP437, and characters CP437 lacks give nothing.
      {"\xc3\xa9", {Key(130)}},
      {"\xe2\x96\x91", {Key(176)}},
      {"\xc2\xa0", {Key(255)}},
      {"\xe2\x82\xac", {}},
      {"\xf0\x9f\x98\x80", {}},
  });
}

// The modifier parameter is 1 plus a bit mask: Shift 1, Alt 2, Ctrl 4, Super 8, Meta 32, Caps Lock
// 64. So 69 is 1 + 64 + 4, which is Ctrl once the lock is ignored, and Up becomes 141; 7 is 1 + 2
// + 4, where Alt wins and Up becomes 152. F1 runs 59, 84, 94, 104 for plain, Shift, Ctrl and Alt,
// while F11 and F12 have their own block from 133 to 140.
TEST(KeyDecoder, XtermAndVteSequences) {
  ExpectDecodes({
      {"\x1b[A", {Ext(72)}},
      {"\x1b[B", {Ext(80)}},
      {"\x1b[C", {Ext(77)}},
      {"\x1b[D", {Ext(75)}},
      {"\x1bOA", {Ext(72)}},
      {"\x1bOD", {Ext(75)}},
      {"\x1b[H", {Ext(71)}},
      {"\x1b[F", {Ext(79)}},
      {"\x1bOH", {Ext(71)}},
      {"\x1bOF", {Ext(79)}},
      {"\x1b[5~", {Ext(73)}},
      {"\x1b[6~", {Ext(81)}},
      {"\x1b[2~", {Ext(82)}},
      {"\x1b[3~", {Ext(83)}},
      {"\x1bOP", {Ext(59)}},
      {"\x1bOQ", {Ext(60)}},
      {"\x1bOR", {Ext(61)}},
      {"\x1bOS", {Ext(62)}},
      {"\x1b[15~", {Ext(63)}},
      {"\x1b[17~", {Ext(64)}},
      {"\x1b[18~", {Ext(65)}},
      {"\x1b[19~", {Ext(66)}},
      {"\x1b[20~", {Ext(67)}},
      {"\x1b[21~", {Ext(68)}},
      {"\x1b[23~", {Ext(133)}},
      {"\x1b[24~", {Ext(134)}},
      // Modifier parameters: Shift gives the unshifted code for navigation keys.
      {"\x1b[1;2A", {Ext(72)}},
      {"\x1b[1;5A", {Ext(141)}},
      {"\x1b[1;3A", {Ext(152)}},
      {"\x1b[1;5B", {Ext(145)}},
      {"\x1b[1;3B", {Ext(160)}},
      {"\x1b[1;5D", {Ext(115)}},
      {"\x1b[1;5C", {Ext(116)}},
      {"\x1b[1;3D", {Ext(155)}},
      {"\x1b[1;3C", {Ext(157)}},
      {"\x1b[1;5H", {Ext(119)}},
      {"\x1b[1;5F", {Ext(117)}},
      {"\x1b[1;3H", {Ext(151)}},
      {"\x1b[1;3F", {Ext(159)}},
      {"\x1b[5;5~", {Ext(132)}},
      {"\x1b[6;5~", {Ext(118)}},
      {"\x1b[5;3~", {Ext(153)}},
      {"\x1b[6;3~", {Ext(161)}},
      {"\x1b[2;5~", {Ext(146)}},
      {"\x1b[3;5~", {Ext(147)}},
      {"\x1b[2;3~", {Ext(162)}},
      {"\x1b[3;3~", {Ext(163)}},
      {"\x1b[3;2~", {Ext(83)}},
      {"\x1b[1;2P", {Ext(84)}},
      {"\x1b[1;5P", {Ext(94)}},
      {"\x1b[1;3P", {Ext(104)}},
      {"\x1b[1;2R", {Ext(86)}},
      {"\x1b[1;5R", {Ext(96)}},
      {"\x1b[15;2~", {Ext(88)}},
      {"\x1b[21;5~", {Ext(103)}},
      {"\x1b[21;3~", {Ext(113)}},
      {"\x1b[23;2~", {Ext(135)}},
      {"\x1b[24;2~", {Ext(136)}},
      {"\x1b[23;5~", {Ext(137)}},
      {"\x1b[24;5~", {Ext(138)}},
      {"\x1b[23;3~", {Ext(139)}},
      {"\x1b[24;3~", {Ext(140)}},
      // Several modifiers: Alt before Ctrl before Shift, as on the PC; lock keys do not count.
      {"\x1b[1;6A", {Ext(141)}},
      {"\x1b[1;7A", {Ext(152)}},
      {"\x1b[1;69A", {Ext(141)}},
      {"\x1bO2P", {Ext(84)}},  // older xterm: the modifier inside SS3
      {"\x1b[Z", {Ext(15)}},   // Shift-Tab
      {"\x1b[27;3;115~", {Ext(31)}},
      {"\x1b[27;5;97~", {Key(1)}},  // modifyOtherKeys
      // Keys with Super or Meta have no PC code.
      {"\x1b[1;9A", {}},
      {"\x1b[1;33A", {}},
  });
}

// Alt codes name the key and not the character, so "s" and "S" both give 31. Some literals are
// split in two because a hex escape takes every hex digit after it: "\x1b" directly followed by b,
// a or a digit would be read as one larger number.
TEST(KeyDecoder, AltWithAKeyAsAnEscPrefix) {
  ExpectDecodes({
      {"\x1bs", {Ext(31)}},
      {"\x1bS", {Ext(31)}},
      {"\x1br", {Ext(19)}},
      {"\x1b"
       "b",
       {Ext(48)}},
      {"\x1bn", {Ext(49)}},
      {"\x1bm", {Ext(50)}},
      {"\x1bq", {Ext(16)}},
      {"\x1bp", {Ext(25)}},
      {"\x1b"
       "a",
       {Ext(30)}},
      {"\x1bl", {Ext(38)}},
      {"\x1bz", {Ext(44)}},
      {"\x1bx", {Ext(45)}},
      {"\x1b"
       "1",
       {Ext(120)}},
      {"\x1b"
       "9",
       {Ext(128)}},
      {"\x1b"
       "0",
       {Ext(129)}},
      {"\x1b-", {Ext(130)}},
      {"\x1b=", {Ext(131)}},
      {"\x1b\x7f", {Ext(14)}},
      {"\x1b\x08", {Ext(14)}},
      {"\x1b\r", {Ext(28)}},
      {"\x1b\t", {}},  // Alt-Tab has no code to give
      // No Alt code: the Esc key, then the key itself.
      {"\x1b;", {kEsc, Key(';')}},
      {"\x1b ", {kEsc, Key(' ')}},
      {"\x1b\x13", {kEsc, Key(19)}},
      {"\x1b\xc3\xa9", {kEsc, Key(130)}},
      {"\x1b\x1b", {kEsc, kEsc}},
      {"\x1b\x1bs", {kEsc, Ext(31)}},
  });
}

// Here the last byte carries the modifier: ~ for none, $ for Shift, ^ for Ctrl and @ for both,
// where Ctrl wins, so 23@ and 23^ both give 137. Arrows use lower case instead: ESC [ a is shifted
// and gives the plain 72, ESC O a is Ctrl and gives 141. A doubled ESC must be held back until the
// next bytes show whether it is Alt with a sequence or a separate Esc key.
TEST(KeyDecoder, RxvtSequences) {
  ExpectDecodes({
      {"\x1b[7~", {Ext(71)}},
      {"\x1b[8~", {Ext(79)}},
      {"\x1b[7^", {Ext(119)}},
      {"\x1b[8^", {Ext(117)}},
      {"\x1b[7$", {Ext(71)}},
      {"\x1b[11~", {Ext(59)}},
      {"\x1b[12~", {Ext(60)}},
      {"\x1b[13~", {Ext(61)}},
      {"\x1b[14~", {Ext(62)}},
      {"\x1b[a", {Ext(72)}},
      {"\x1b[b", {Ext(80)}},
      {"\x1b[c", {Ext(77)}},
      {"\x1b[d", {Ext(75)}},
      {"\x1bOa", {Ext(141)}},
      {"\x1bOb", {Ext(145)}},
      {"\x1bOc", {Ext(116)}},
      {"\x1bOd", {Ext(115)}},
      {"\x1b[2$", {Ext(82)}},
      {"\x1b[2^", {Ext(146)}},
      {"\x1b[3^", {Ext(147)}},
      {"\x1b[5^", {Ext(132)}},
      {"\x1b[6^", {Ext(118)}},
      {"\x1b[5$", {Ext(73)}},
      {"\x1b[25~", {Ext(86)}},
      {"\x1b[26~", {Ext(87)}},
      {"\x1b[28~", {Ext(88)}},
      {"\x1b[34~", {Ext(93)}},
      {"\x1b[23$", {Ext(135)}},
      {"\x1b[24$", {Ext(136)}},
      {"\x1b[11^", {Ext(94)}},
      {"\x1b[21^", {Ext(103)}},
      {"\x1b[23^", {Ext(137)}},
      {"\x1b[24^", {Ext(138)}},
      {"\x1b[25^", {Ext(96)}},
      {"\x1b[23@", {Ext(137)}},
      // Alt with a key as ESC before its sequence.
      {"\x1b\x1b[A", {Ext(152)}},
      {"\x1b\x1b[D", {Ext(155)}},
      {"\x1b\x1bOP", {Ext(104)}},
      {"\x1b\x1b[5~", {Ext(153)}},
      {"\x1b\x1b[3~", {Ext(163)}},
      {"\x1b\x1b[7~", {Ext(151)}},
      // Keypad in application mode.
      {"\x1bOp", {Key('0')}},
      {"\x1bOy", {Key('9')}},
      {"\x1bOk", {Key('+')}},
      {"\x1bOM", {Key(13)}},
  });
}

// The second "[" would end an ordinary CSI sequence, since it lies in the range of final bytes.
// The decoder has to take it as a prefix and wait for one more letter, or F1 would leave a stray
// "A" behind.
TEST(KeyDecoder, LinuxConsoleSequences) {
  ExpectDecodes({
      {"\x1b[[A", {Ext(59)}},
      {"\x1b[[B", {Ext(60)}},
      {"\x1b[[C", {Ext(61)}},
      {"\x1b[[D", {Ext(62)}},
      {"\x1b[[E", {Ext(63)}},
      {"\x1b[17~", {Ext(64)}},
      {"\x1b[24~", {Ext(134)}},
      {"\x1b[1~", {Ext(71)}},
      {"\x1b[4~", {Ext(79)}},
      {"\x1b[2~", {Ext(82)}},
      {"\x1b[3~", {Ext(83)}},
      {"\x1b[A", {Ext(72)}},
      {"\x1b[G", {}},  // the keypad's 5 has no PC code
      {"\x1b[25~", {Ext(86)}},
      {"\x1b[33~", {Ext(92)}},  // Shift-F3, Shift-F9
      {"\x1b\x1b[[A", {Ext(104)}},
  });
}

// The decoder is constructed without a terminal name, so one set of rules has to serve all
// families at once. Home may arrive as 1~ here, as 7~ from rxvt or as H from xterm, and each must
// give 71.
TEST(KeyDecoder, ScreenAndTmuxSequences) {
  ExpectDecodes({
      {"\x1b[1~", {Ext(71)}},
      {"\x1b[4~", {Ext(79)}},
      {"\x1bOA", {Ext(72)}},
      {"\x1bOB", {Ext(80)}},
      {"\x1bOP", {Ext(59)}},
      {"\x1b[15~", {Ext(63)}},
      {"\x1b[1;5A", {Ext(141)}},
      {"\x1b[1;5C", {Ext(116)}},
      {"\x1b[1;2P", {Ext(84)}},
      {"\x1b[1;5S", {Ext(97)}},
      {"\x1b[3;5~", {Ext(147)}},
      {"\x1b[6;3~", {Ext(161)}},
      {"\x1b[5;2~", {Ext(73)}},
  });
}

// The form is the character's number, the modifiers, and after a colon the event type, ended by
// "u". For 115;3 the number is "s" and 3 - 1 = 2 is Alt, giving 31; for 97;5 Ctrl reduces 97 to
// its low five bits, giving 1. In 97:65 the number after the colon is an alternate for the key and
// does not replace the "a".
TEST(KeyDecoder, KittyKeyboardProtocol) {
  ExpectDecodes({
      {"\x1b[27u", {kEsc}},
      {"\x1b[115;3u", {Ext(31)}},
      {"\x1b[115;4u", {Ext(31)}},
      {"\x1b[98;3u", {Ext(48)}},
      {"\x1b[49;3u", {Ext(120)}},
      {"\x1b[45;3u", {Ext(130)}},
      {"\x1b[115;7u", {Ext(31)}},
      {"\x1b[97;5u", {Key(1)}},
      {"\x1b[122;5u", {Key(26)}},
      {"\x1b[99;5u", {Key(3)}},
      {"\x1b[115;6u", {Key(19)}},
      {"\x1b[106;5u", {Key(10)}},
      {"\x1b[104;5u", {Key(8)}},
      {"\x1b[91;5u", {kEsc}},
      {"\x1b[13u", {Key(13)}},
      {"\x1b[9u", {Key(9)}},
      {"\x1b[127u", {Key(8)}},
      {"\x1b[13;3u", {Ext(28)}},
      {"\x1b[127;3u", {Ext(14)}},
      {"\x1b[9;2u", {Ext(15)}},
      {"\x1b[9;3u", {}},
      // Ctrl with Tab, Enter, Backspace and Space: what the PC gives for them.
      {"\x1b[9;5u", {Ext(148)}},
      {"\x1b[13;5u", {Key(10)}},
      {"\x1b[127;5u", {Key(127)}},
      {"\x1b[32;5u", {Ext(3)}},
      {"\x1b[92;5u", {kBreak}},
      {"\x1b[57362;5u", {kBreak}},
      {"\x1b[57362u", {}},
      // Event types: press and repeat make keys, release does not.
      {"\x1b[97;1:1u", {Key('a')}},
      {"\x1b[97;1:2u", {Key('a')}},
      {"\x1b[97;1:3u", {}},
      {"\x1b[1;5:3A", {}},
      {"\x1b[5;1:3~", {}},
      {"\x1b[1;1:2B", {Ext(80)}},
      {"\x1b[97;2u", {Key('A')}},
      {"\x1b[233u", {Key(130)}},
      {"\x1b[97:65u", {Key('a')}},
      // Functional keys in their legacy forms with modifiers; F3 is CSI 13 ~.
      {"\x1b[1;5P", {Ext(94)}},
      {"\x1b[13;2~", {Ext(86)}},
      {"\x1b[1;3D", {Ext(155)}},
      {"\x1b[7;5~", {Ext(119)}},
      // The keypad, reported apart.
      {"\x1b[57399u", {Key('0')}},
      {"\x1b[57408u", {Key('9')}},
      {"\x1b[57413u", {Key('+')}},
      {"\x1b[57414u", {Key(13)}},
      {"\x1b[57419u", {Ext(72)}},
      {"\x1b[57419;5u", {Ext(141)}},
      {"\x1b[57426u", {Ext(83)}},
      {"\x1b[57427u", {}},
      {"\x1b[97;9u", {}},  // Super has no PC code
  });
}

// Replies come in on the same stream as the keys, so one taken for a key would act as if the user
// had typed it. The final byte does not decide alone: ESC [ ? 6 c is an attributes reply, ESC [ >
// ... c gives nothing, and a bare ESC [ c is an rxvt arrow. A flags reply without a number counts
// as 0.
TEST(KeyDecoder, RepliesToQueriesAreNoKeys) {
  ExpectDecodes({
      {"\x1b[?1u", {Flags(1)}},
      {"\x1b[?0u", {Flags(0)}},
      {"\x1b[?u", {Flags(0)}},
      {"\x1b[?31u", {Flags(31)}},
      {"\x1b[?62;22c", {kDeviceAttributes}},
      {"\x1b[?6c", {kDeviceAttributes}},
      {"\x1b[?64;1;2;6;9;15;16;17;18;21;22;28;29;42;44;45;46;47;48;49;50;51;52c", {kDeviceAttributes}},
      {"\x1b[>1;4000;0c", {}},
      {"\x1bO?1u", {}},
      {"\x1b[?1036;1$y", {}},
      {"\x1b[0n", {}},
      // Cursor position reports: a row above 1 is no modified F3.
      {"\x1b[24;80R", {}},
      {"\x1b[2;5R", {}},
      // Strings are dropped whole, by ST or BEL, whatever they hold.
      {"\x1bP1$r0m\x1b\\", {}},
      {"\x1b]11;rgb:0000/0000/0000\x07", {}},
      {"\x1b]10;?\x1b\\", {}},
      {"\x1b_Gi=1;OK\x1b\\", {}},
      {"\x1b^private\x07", {}},
      {"\x1bXstart of string\x1b\\", {}},
      {"\x1bP\xc3\xa9[A\x7f\r\x1b\\", {}},
  });
}

// Most cases end in a plain letter that marks where the dropping has to stop: a lost letter means
// too much was taken, an extra key too little. Of the invalid UTF-8, C0 AF and E0 80 AF are
// overlong forms, ED A0 80 is a surrogate and F4 90 80 80 lies above U+10FFFF.
TEST(KeyDecoder, BrokenAndUnknownSequencesAreDroppedWhole) {
  // Forty digits do not fit any built-in integer type, so the number must not wrap round into a
  // valid parameter and turn the sequence into an arrow key.
  const std::string longParameters = "\x1b[" + std::string(40, '1') + ";" + "5A";
  std::string manyParameters = "\x1b[";
  for (int i = 0; i < 40; ++i) manyParameters += "1;";
  ExpectDecodes({
      {"\x1b[99Xa", {Key('a')}},
      {"\x1b[200~b", {Key('b')}},
      {"\x1b[<0;10;5Mc", {Key('c')}},
      {"\x1b[Id", {Key('d')}},
      {"\x1bOze", {Key('e')}},
      {"\x1b[[Zf", {Key('f')}},
      {"\x1b[2;5Ag", {Key('g')}},
      {"\x1b[1 qh", {Key('h')}},
      {longParameters + "i", {Key('i')}},
      {manyParameters + "5Aj", {Key('j')}},
      {"\x1b[" + std::string(500, '2') + "~k", {Key('k')}},
      // Cut off by a new ESC or by a key: the old one is given up, the new one kept.
      {"\x1b[1;5\x1b[B", {Ext(80)}},
      {"\x1b[1\r", {Key(13)}},
      {"\x1b[[\x1bOP", {Ext(59)}},
      {"\x1bP unterminated\x1b[A", {Ext(72)}},
      {"\x1b[12\x7f", {Key(8)}},
      // Invalid UTF-8 is dropped and the byte after it is kept.
      {"\xff", {}},
      {"\x80", {}},
      {"\xc3(", {Key('(')}},
      {"\xc0\xaf", {}},
      {"\xe0\x80\xaf", {}},
      {"\xed\xa0\x80", {}},
      {"\xf4\x90\x80\x80", {}},
      {"\xe2\x96\x1b[A", {Ext(72)}},
  });
}

TEST(KeyDecoder, PendingBytesStayBoundedWhateverArrives) {
  KeyDecoder decoder;
  // The sequence has no final byte, so without a limit the decoder would have to store all ten
  // thousand separators.
  const std::string flood = "\x1b[?" + std::string(10000, ';');
  for (const char byte : flood) {
    decoder.Feed(Bytes(std::string(1, byte)), 0);
    // The bound is checked after each byte, not just at the end, and ASSERT stops at the first
    // excess instead of reporting thousands of them.
    ASSERT_LE(decoder.PendingByteCount(), KeyDecoder::kMaxPendingBytes);
  }
  // The "c" ends the reply. To recognise it, the decoder must still know that the sequence began
  // with ESC [ ?, even though it cannot have kept all the parameters.
  decoder.Feed(Bytes("cz"), 0);
  // An over-long attribute list is still the reply, and the key after it survives.
  EXPECT_EQ(Drain(decoder, 0), (Events{kDeviceAttributes, Key('z')}));
}

// --- The Esc deadline, with time passed in -----------------------------------------

TEST(KeyDecoderDeadline, LoneEscIsDecidedAtTheDeadlineAndNotBefore) {
  KeyDecoder decoder;
  EXPECT_EQ(decoder.Deadline(), std::nullopt);
  decoder.Feed(Bytes("\x1b"), 100);
  EXPECT_EQ(decoder.Deadline(), 100 + kEscapeDeadline);
  // Asking too early must neither give the Esc nor lose it, as the next line asks again one
  // millisecond later and expects it.
  EXPECT_EQ(decoder.Next(100 + kEscapeDeadline - 1), std::nullopt);
  EXPECT_EQ(decoder.Next(100 + kEscapeDeadline), kEsc);
  // With the Esc handed out nothing is pending, so the deadline has to go too; a caller that waits
  // for it would otherwise keep waking for nothing.
  EXPECT_EQ(decoder.Deadline(), std::nullopt);
  EXPECT_EQ(decoder.Next(1000), std::nullopt);
}

// Each case plays its reads at their own times and then lets one full deadline pass. With a
// deadline of T, the four reads of Ctrl-Up come at 0, T-1, 2T-2 and 3T-3: no gap reaches T, so
// they give one 141. In the stalled case ESC [ 1 ; is given up at T, and the "A" arriving then is
// a letter. A half-received UTF-8 character has no such limit and still completes after 10T.
TEST(KeyDecoderDeadline, WhatFollowsEscDependsOnlyOnWhenItArrived) {
  struct Step {
    std::string bytes;
    Milliseconds at;
  };
  struct TimedCase {
    const char* what;
    std::vector<Step> steps;
    Events expected;
  };
  const Milliseconds inTime = kEscapeDeadline - 1;
  // clang-format off
  const TimedCase cases[] = {
      {"ESC s within the deadline", {{"\x1b", 0}, {"s", inTime}}, {Ext(31)}},
      {"ESC then s after it", {{"\x1b", 0}, {"s", kEscapeDeadline}}, {kEsc, Key('s')}},
      {"ESC then an arrow after it", {{"\x1b", 0}, {"\x1b[A", 500}}, {kEsc, Ext(72)}},
      {"the deadline runs from the last byte", {{"\x1b", 0}, {"[", inTime}, {"1;5", 2 * inTime}, {"A", 3 * inTime}},
       {Ext(141)}},
      {"ESC [ alone is Esc then [", {{"\x1b[", 0}}, {kEsc, Key('[')}},
      {"ESC O alone is Alt-O", {{"\x1bO", 0}}, {Ext(24)}},
      {"ESC P alone is Alt-P", {{"\x1bP", 0}}, {Ext(25)}},
      {"ESC X alone is Alt-X", {{"\x1bX", 0}}, {Ext(45)}},
      {"a stalled sequence is dropped and later keys kept", {{"\x1b[1;", 0}, {"A", kEscapeDeadline}}, {Key('A')}},
      {"a stalled string is dropped", {{"\x1b]11;rgb", 0}, {"x", kEscapeDeadline}}, {Key('x')}},
      {"ESC ESC alone is two Esc keys", {{"\x1b\x1b", 0}}, {kEsc, kEsc}},
      {"a character split over reads waits for its rest", {{"\xc3", 0}, {"\xa9", 10 * kEscapeDeadline}}, {Key(130)}},
  };
  // clang-format on
  for (const TimedCase& c : cases) {
    // A new decoder for each case keeps bytes left pending by one from reaching the next.
    KeyDecoder decoder;
    Events events;
    for (const Step& step : c.steps) {
      decoder.Feed(Bytes(step.bytes), step.at);
      // Draining at the time of the read, before the clock moves on, keeps the events in the order
      // in which they were decided.
      for (const InputEvent& event : Drain(decoder, step.at)) events.push_back(event);
    }
    const Milliseconds last = c.steps.back().at;
    // This is exactly the deadline of the last read, the earliest moment at which a trailing ESC,
    // ESC [ or ESC O may be decided.
    for (const InputEvent& event : Drain(decoder, last + kEscapeDeadline)) events.push_back(event);
    EXPECT_EQ(events, c.expected) << c.what << ": " << Describe(events);
  }
}

// Nobody calls Next between the two reads, so Feed has to settle the old Esc against the new time
// before it adds the bytes. If it only appended them, ESC ESC [ B would read as Alt-Down,
// Ext(160), instead of Esc and Down.
TEST(KeyDecoderDeadline, FeedDecidesAnOverdueEscEvenWithoutNext) {
  KeyDecoder decoder;
  decoder.Feed(Bytes("\x1b"), 0);
  decoder.Feed(Bytes("\x1b[B"), kEscapeDeadline + 5);
  EXPECT_EQ(Drain(decoder, kEscapeDeadline + 5), (Events{kEsc, Ext(80)}));
}

TEST(KeyDecoderDeadline, EverySplitOfASequenceDecodesAsTheWhole) {
  // The stream mixes CSI sequences, an Alt sequence with doubled ESC, a reply, a dropped string,
  // an ESC prefix and a UTF-8 character, so the cuts fall inside each kind of decoder state.
  const std::string stream = "\x1b[1;5A\x1b\x1b[5~\x1b[?1u\x1bP1$r\x1b\\\x1bs\xc3\xa9\x1b[57362;5u\x1b[[B";
  // The reference comes from the decoder itself, so this test proves only that splitting changes
  // nothing; the right codes are pinned by the tests above.
  const Events whole = DecodeWhole(stream);
  for (std::size_t first = 0; first <= stream.size(); ++first) {
    // Starting second at first allows empty chunks, so the same loops also cover a single cut and
    // the uncut stream.
    for (std::size_t second = first; second <= stream.size(); ++second) {
      const std::string chunks[] = {stream.substr(0, first), stream.substr(first, second - first),
                                    stream.substr(second)};
      KeyDecoder decoder;
      Events events;
      Milliseconds now = 0;
      for (const std::string& chunk : chunks) {
        // An empty chunk must not move the clock. Otherwise two steps of kEscapeDeadline - 1 could
        // lie between real bytes and the deadline would pass in the middle of a sequence.
        if (chunk.empty()) continue;
        decoder.Feed(Bytes(chunk), now);
        for (const InputEvent& e : Drain(decoder, now)) events.push_back(e);
        now += kEscapeDeadline - 1;
      }
      for (const InputEvent& e : Drain(decoder, now + kEscapeDeadline)) events.push_back(e);
      ASSERT_EQ(events, whole) << "split at " << first << " and " << second;
    }
  }
}

}  // namespace
