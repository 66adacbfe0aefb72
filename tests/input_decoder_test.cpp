// The input decoder: what each terminal family sends, split anywhere; the Esc
// deadline fitted to the link, with time passed in; replies read as such only while
// they are awaited; garbage before good keys. Its tables are the fuzzer's seeds.
#include "input_decoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/input_decoder_fuzz_input.h"

namespace {

using console::PcKey;
using console::ansi::EscapeDeadlineFor;
using console::ansi::EscapeLink;
using console::ansi::InputDecoder;
using console::ansi::InputEvent;
using console::ansi::InputKind;
using console::ansi::kBbsShortestEscapeDeadline;
using console::ansi::kLocalEscapeDeadline;
using console::ansi::kLongestEscapeDeadline;
using console::ansi::kReplyTimeLimit;
using console::ansi::Milliseconds;
using fuzz_input::DecoderFor;
using fuzz_input::Link;
using Events = std::vector<InputEvent>;

InputEvent Key(int code) { return {InputKind::Key, PcKey{static_cast<std::uint8_t>(code), 0}, 0}; }
InputEvent Ext(int scan) { return {InputKind::Key, PcKey{0, static_cast<std::uint8_t>(scan)}, 0}; }
const InputEvent kEsc = Key(27);
const InputEvent kBreak{InputKind::BreakRequest, console::kBreakKey, 0};
InputEvent Flags(int value) { return {InputKind::KittyFlags, {}, value}; }
// The reply to the device attributes query, with the time it took since the query.
InputEvent Attributes(Milliseconds took) { return {InputKind::DeviceAttributes, {}, static_cast<int>(took)}; }
const InputEvent kDeviceAttributes = Attributes(0);
// DECRQSS's answer for the cursor style.
InputEvent Style(int style) { return {InputKind::CursorStyle, {}, style}; }
const InputEvent kCtermAttributes{InputKind::CtermAttributes, {}, 0};
InputEvent Position(int col, int row) { return {InputKind::CursorPosition, {}, 0, {col, row}}; }

// A local terminal; one whose round trip is 100 ms; kitty's protocol granted; replies
// to the start-up queries awaited from time 0.
const Link kLocal{};
const Link kSlowLink{false, false, 100};
const Link kKitty{true, false, 0};
const Link kAwaiting{false, true, 0};
// A BBS client over telnet: CP437 characters, replies awaited from time 0.
const Link kBbsClient{false, true, 0, true};
// The same once its replies have come.
const Link kBbsClientAnswered{false, false, 0, true};

std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

void DrainInto(InputDecoder& decoder, Milliseconds now, Events& events) {
  while (auto event = decoder.Next(now)) events.push_back(*event);
}

// As the host does: Next at every deadline until nothing waits for one.
void Settle(InputDecoder& decoder, Events& events) {
  while (const auto deadline = decoder.Deadline()) DrainInto(decoder, *deadline, events);
}

// The tables leave the time a reply took aside; the timed cases look at it.
Events WithoutReplyTimes(Events events) {
  for (InputEvent& e : events)
    if (e.kind == InputKind::DeviceAttributes || e.kind == InputKind::CtermAttributes) e.value = 0;
  return events;
}

// Everything fed at once, then as long as anything waits.
Events DecodeWhole(const Link& link, const std::string& bytes) {
  InputDecoder decoder = DecoderFor(link);
  Events events;
  decoder.Feed(Bytes(bytes), 0);
  DrainInto(decoder, 0, events);
  Settle(decoder, events);
  return WithoutReplyTimes(events);
}

// One byte a read, each just inside the Esc deadline after the one before, and the
// whole inside the time a reply may take.
Events DecodeByteByByte(const Link& link, const std::string& bytes) {
  const Milliseconds step =
      std::min<Milliseconds>(kLocalEscapeDeadline - 1, (kReplyTimeLimit - 1) / static_cast<Milliseconds>(bytes.size()));
  InputDecoder decoder = DecoderFor(link);
  Events events;
  Milliseconds now = 0;
  for (const char byte : bytes) {
    decoder.Feed(Bytes(std::string(1, byte)), now);
    DrainInto(decoder, now, events);
    now += step;
  }
  Settle(decoder, events);
  return WithoutReplyTimes(events);
}

std::string Describe(const Events& events) {
  std::string text;
  for (const InputEvent& e : events)
    text += "{" + std::to_string(static_cast<int>(e.kind)) + " " + std::to_string(e.key.code) + "," +
            std::to_string(e.key.scan) + " " + std::to_string(e.value) + "} ";
  return text;
}

struct Case {
  std::string bytes;
  Events expected;
};

struct Table {
  const char* name;
  Link link;
  std::vector<Case> cases;
};

std::string Concatenated(const Table& table) {
  std::string all;
  for (const Case& c : table.cases) all += c.bytes;
  return all;
}

void ExpectDecodes(const Table& table) {
  Events allExpected;
  for (const Case& c : table.cases) {
    EXPECT_EQ(DecodeWhole(table.link, c.bytes), c.expected)
        << testing::PrintToString(c.bytes) << " gave " << Describe(DecodeWhole(table.link, c.bytes));
    EXPECT_EQ(DecodeByteByByte(table.link, c.bytes), c.expected)
        << testing::PrintToString(c.bytes) << " byte by byte gave " << Describe(DecodeByteByByte(table.link, c.bytes));
    allExpected.insert(allExpected.end(), c.expected.begin(), c.expected.end());
  }
  // Back to back in one read: no sequence leaves anything behind for the next.
  const Events all = DecodeWhole(table.link, Concatenated(table));
  EXPECT_EQ(all, allExpected) << Describe(all);
}

std::string Repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// --- The tables ----------------------------------------------------------------------

const Table kOrdinaryKeys{"ordinary_keys",
                          kLocal,
                          {
                              {"a", {Key('a')}},
                              {"Z", {Key('Z')}},
                              {" ~", {Key(' '), Key('~')}},
                              {"\x7f", {Key(8)}},
                              {"\x08", {Key(8)}},  // Backspace as DEL or BS
                              // LF is Ctrl-J, as on the PC; a link's CR LF or CR NUL is one Enter.
                              {"\n", {Key(10)}},
                              {"\r", {Key(13)}},
                              {"\r\n", {Key(13)}},
                              {std::string("\r\0", 2), {Key(13)}},
                              {"\r\n\r\n", {Key(13), Key(13)}},
                              {"\n\r\r\n", {Key(10), Key(13), Key(13)}},
                              {"\ra\n", {Key(13), Key('a'), Key(10)}},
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
                              // What xterm sends for Alt-s and Alt-r where a multiplexer keeps mode 1036 from it
                              // is also a typed ó and ò: the characters, never Alt-S and Alt-R.
                              {"\xc3\xb3", {Key(162)}},
                              {"\xc3\xb2", {Key(149)}},
                              {"\xe2\x96\x91", {Key(176)}},
                              {"\xc2\xa0", {Key(255)}},
                              {"\xe2\x82\xac", {}},
                              {"\xf0\x9f\x98\x80", {}},
                          }};

const Table kXtermAndVte{"xterm_and_vte",
                         kLocal,
                         {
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
                         }};

const Table kAltAsEscPrefix{"alt_as_esc_prefix",
                            kLocal,
                            {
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
                                // No PC code for Alt with the key: the key itself, as the kitty forms give it,
                                // and never the Esc key. xterm, VTE and tmux send these.
                                {"\x1b.", {Key('.')}},
                                {"\x1b,", {Key(',')}},
                                {"\x1b ", {Key(' ')}},
                                {"\x1b;", {Key(';')}},
                                {"\x1b'", {Key('\'')}},
                                {"\x1b/", {Key('/')}},
                                {"\x1b\\", {Key('\\')}},
                                {"\x1b`", {Key('`')}},
                                {"\x1b]", {Key(']')}},
                                {"\x1b_", {Key('_')}},
                                {"\x1b^", {Key('^')}},
                                {"\x1b\x13", {Key(19)}},
                                {"\x1b\xc3\xa9", {Key(130)}},
                                {"\x1b\x1c", {kBreak}},
                                {"\x1b\x1b", {kEsc, kEsc}},
                                {"\x1b\x1bs", {kEsc, Ext(31)}},
                            }};

const Table kRxvt{"rxvt",
                  kLocal,
                  {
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
                  }};

const Table kLinuxConsole{"linux_console",
                          kLocal,
                          {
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
                          }};

const Table kScreenAndTmux{"screen_and_tmux",
                           kLocal,
                           {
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
                           }};

const Table kKittyProtocol{"kitty_protocol",
                           kKitty,
                           {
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
                               // Ctrl with - (Shift or not), 6 and 2: Ctrl-_, Ctrl-^ and Ctrl-@, as on the PC.
                               {"\x1b[45;5u", {Key(31)}},
                               {"\x1b[45;6u", {Key(31)}},
                               {"\x1b[54;5u", {Key(30)}},
                               {"\x1b[50;5u", {Ext(3)}},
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
                           }};

const Table kAwaitedReplies{
    "awaited_replies",
    kAwaiting,
    {
        // The cursor style's DECRQSS reply, as xterm and libvterm send it; "0 $ r" is "not known".
        {"\x1bP1$r2 q\x1b\\", {Style(2)}},
        {"\x1bP1$r6 q\x1b\\", {Style(6)}},
        {"\x1bP0$r\x1b\\", {}},
        {"\x1bP1$r123 q\x1b\\", {}},
        {"\x1bP1$rx q\x1b\\", {}},
        {"\x1bP1$r q\x1b\\", {}},
        {"\x1b]1$r2 q\x1b\\", {}},
        {"\x1bP1$r2 q\x07", {}},
        {"\x1bP" + std::string(100, '1') + "$r2 q\x1b\\", {}},
        // Other strings are dropped whole, by ST or BEL, whatever they hold.
        {"\x1bP1$r0m\x1b\\", {}},
        {"\x1b]11;rgb:0000/0000/0000\x07", {}},
        {"\x1b]10;?\x1b\\", {}},
        {"\x1b_Gi=1;OK\x1b\\", {}},
        {"\x1b^private\x07", {}},
        {"\x1bXstart of string\x1b\\", {}},
        {"\x1bP\xc3\xa9[A\x7f\r\x1b\\", {}},
        {"\x1bP unterminated\x1b[A", {Ext(72)}},
        // The break key gets through an open string.
        {"\x1bP1$r\x1c", {kBreak}},
        {"\x1b]11;\x1b\x1c", {kBreak}},
        {"\x1b[?1u", {Flags(1)}},
        {"\x1b[?0u", {Flags(0)}},
        {"\x1b[?u", {Flags(0)}},
        {"\x1b[?31u", {Flags(31)}},
        {"\x1b[>1;4000;0c", {}},
        {"\x1bO?1u", {}},
        {"\x1b[?1036;1$y", {}},
        {"\x1b[0n", {}},
        // Cursor position reports: never a key; from row 1 no modified F3 while awaited.
        {"\x1b[24;80R", {Position(80, 24)}},
        {"\x1b[2;5R", {Position(5, 2)}},
        {"\x1b[1;5R", {Position(5, 1)}},

        {"\x1b[?62;22c", {kDeviceAttributes}},
        {"\x1b[?6c", {kDeviceAttributes}},
        {"\x1b[?64;1;2;6;9;15;16;17;18;21;22;28;29;42;44;45;46;47;48;49;50;51;52c", {kDeviceAttributes}},
    }};

const Table kUnawaitedIntroducers{"unawaited_introducers",
                                  kLocal,
                                  {
                                      // Alt-P, Alt-] and Alt-_ send what opens a reply's string; no reply is awaited.
                                      {"\x1bPab\x13", {Ext(25), Key('a'), Key('b'), Key(19)}},
                                      {"\x1b]ab", {Key(']'), Key('a'), Key('b')}},
                                      {"\x1b_ab", {Key('_'), Key('a'), Key('b')}},
                                      {"\x1b^ab", {Key('^'), Key('a'), Key('b')}},
                                      {"\x1bXab", {Ext(45), Key('a'), Key('b')}},
                                      {"\x1bP\x1c", {Ext(25), kBreak}},
                                      // Replies in control sequences are never keys, awaited or not.
                                      {"\x1b[?1u", {Flags(1)}},
                                      {"\x1b[?62;22c", {kDeviceAttributes}},
                                      // Unawaited, CSI 1 ; 5 R is Ctrl-F3; from another row a position.
                                      {"\x1b[1;5R", {Ext(96)}},
                                      {"\x1b[25;80R", {Position(80, 25)}},
                                  }};

// SyncTERM over telnet, as it sends its keys and replies (its curses mode in tmux).
const Table kBbsClientKeys{"bbs_client",
                           kBbsClient,
                           {
                               // Typed characters in CP437, one byte each: ó é ü ñ ░ and CP437 255.
                               {"\xa2", {Key(0xA2)}},
                               {"\x82\x81\xa4", {Key(0x82), Key(0x81), Key(0xA4)}},
                               {"\xb0\xff", {Key(0xB0), Key(0xFF)}},
                               {"x\xa2y", {Key('x'), Key(0xA2), Key('y')}},
                               {"\x1b[A\x1b[B\x1b[C\x1b[D", {Ext(72), Ext(80), Ext(77), Ext(75)}},
                               // Home, End, Insert, Page Up and Page Down as CTerm sends them.
                               {"\x1b[H", {Ext(71)}},
                               {"\x1b[K", {Ext(79)}},
                               {"\x1b[@", {Ext(82)}},
                               {"\x1b[V", {Ext(73)}},
                               {"\x1b[U", {Ext(81)}},
                               {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~", {Ext(59), Ext(60), Ext(61), Ext(62)}},
                               {"\x1b[15~\x1b[21~\x1b[23~\x1b[24~", {Ext(63), Ext(68), Ext(133), Ext(134)}},
                               // Backspace 8 or 127, Tab, Enter as CR; Alt-S and Alt-R as an Esc prefix.
                               {"\x08\x7f\t\r", {Key(8), Key(8), Key(9), Key(13)}},
                               {"\x1bs\x1br", {Ext(31), Ext(19)}},
                               // CTerm's device attributes reply, "CTerm" and its revision.
                               {"\x1b[=67;84;101;114;109;1;332c", {kCtermAttributes}},
                               {"\x1b[=67;84;101;114;109c", {kCtermAttributes}},
                               {"\x1b[=67;84;101;114c", {}},
                               {"\x1b[=1;2c", {}},
                               // The size, from the report after a move to 255;255.
                               {"\x1b[25;80R", {Position(80, 25)}},
                               {"\x1b[50;132R", {Position(132, 50)}},
                           }};

const Table kBrokenAndUnknown{"broken_and_unknown",
                              kLocal,
                              {
                                  {"\x1b[99Xa", {Key('a')}},
                                  {"\x1b[200~b", {Key('b')}},
                                  {"\x1b[<0;10;5Mc", {Key('c')}},
                                  {"\x1b[Id", {Key('d')}},
                                  {"\x1bOze", {Key('e')}},
                                  {"\x1b[[Zf", {Key('f')}},
                                  {"\x1b[2;5Ag", {Key('g')}},
                                  {"\x1b[1 qh", {Key('h')}},
                                  {"\x1b[" + std::string(40, '1') + ";5Ai", {Key('i')}},
                                  {"\x1b[" + Repeated("1;", 40) + "5Aj", {Key('j')}},
                                  {"\x1b[" + std::string(500, '2') + "~k", {Key('k')}},
                                  // Cut off by a new ESC or by a key: the old one is given up, the new one kept.
                                  {"\x1b[1;5\x1b[B", {Ext(80)}},
                                  {"\x1b[1\r", {Key(13)}},
                                  {"\x1b[[\x1bOP", {Ext(59)}},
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
                              }};

const Table* const kTables[] = {&kOrdinaryKeys,         &kXtermAndVte,      &kAltAsEscPrefix, &kRxvt,
                                &kLinuxConsole,         &kScreenAndTmux,    &kKittyProtocol,  &kAwaitedReplies,
                                &kUnawaitedIntroducers, &kBrokenAndUnknown, &kBbsClientKeys};

TEST(InputDecoder, OrdinaryKeysAndControlBytes) { ExpectDecodes(kOrdinaryKeys); }
TEST(InputDecoder, XtermAndVteSequences) { ExpectDecodes(kXtermAndVte); }
TEST(InputDecoder, AltWithAKeyAsAnEscPrefix) { ExpectDecodes(kAltAsEscPrefix); }
TEST(InputDecoder, RxvtSequences) { ExpectDecodes(kRxvt); }
TEST(InputDecoder, LinuxConsoleSequences) { ExpectDecodes(kLinuxConsole); }
TEST(InputDecoder, ScreenAndTmuxSequences) { ExpectDecodes(kScreenAndTmux); }
TEST(InputDecoder, KittyKeyboardProtocol) { ExpectDecodes(kKittyProtocol); }
TEST(InputDecoder, RepliesToQueriesAreNoKeysWhileAwaited) { ExpectDecodes(kAwaitedReplies); }
TEST(InputDecoder, StringIntroducersAreAltKeysWhenNoReplyIsAwaited) { ExpectDecodes(kUnawaitedIntroducers); }
TEST(InputDecoder, BrokenAndUnknownSequencesAreDroppedWhole) { ExpectDecodes(kBrokenAndUnknown); }
TEST(InputDecoder, BbsClientKeysAndRepliesInCp437) { ExpectDecodes(kBbsClientKeys); }

TEST(InputDecoder, PendingBytesStayBoundedWhateverArrives) {
  InputDecoder decoder;
  const std::string flood = "\x1b[?" + std::string(10000, ';');
  for (const char byte : flood) {
    decoder.Feed(Bytes(std::string(1, byte)), 0);
    ASSERT_LE(decoder.PendingByteCount(), InputDecoder::kMaxPendingBytes);
  }
  decoder.Feed(Bytes("cz"), 0);
  // An over-long attribute list is still the reply, and the key after it survives.
  Events events;
  DrainInto(decoder, 0, events);
  EXPECT_EQ(events, (Events{kDeviceAttributes, Key('z')}));
}

// --- Time, passed in ---------------------------------------------------------------

TEST(InputDecoderTiming, TheEscDeadlineCoversTheLinksRoundTrip) {
  // clang-format off
  const std::pair<Milliseconds, Milliseconds> cases[] = {
      {0, kLocalEscapeDeadline}, {3, kLocalEscapeDeadline}, {20, kLocalEscapeDeadline},
      {30, 60}, {100, 200}, {250, kLongestEscapeDeadline}, {5000, kLongestEscapeDeadline},
  };
  // clang-format on
  for (const auto& [roundTrip, deadline] : cases) EXPECT_EQ(EscapeDeadlineFor(roundTrip), deadline) << roundTrip;
  // clang-format off
  const std::pair<Milliseconds, Milliseconds> bbsCases[] = {
      {0, kBbsShortestEscapeDeadline}, {100, kBbsShortestEscapeDeadline}, {200, 400}, {5000, kLongestEscapeDeadline},
  };
  // clang-format on
  for (const auto& [roundTrip, deadline] : bbsCases)
    EXPECT_EQ(EscapeDeadlineFor(roundTrip, EscapeLink::Bbs), deadline) << roundTrip;
}

TEST(InputDecoderTiming, LoneEscIsDecidedAtTheDeadlineAndNotBefore) {
  for (const Milliseconds deadline : {kLocalEscapeDeadline, EscapeDeadlineFor(100), kLongestEscapeDeadline}) {
    InputDecoder decoder;
    decoder.SetEscapeDeadline(deadline);
    EXPECT_EQ(decoder.Deadline(), std::nullopt);
    decoder.Feed(Bytes("\x1b"), 100);
    EXPECT_EQ(decoder.Deadline(), 100 + deadline);
    EXPECT_EQ(decoder.Next(100 + deadline - 1), std::nullopt);
    EXPECT_EQ(decoder.Next(100 + deadline), kEsc);
    EXPECT_EQ(decoder.Deadline(), std::nullopt);
    EXPECT_EQ(decoder.Next(100 + 10 * deadline), std::nullopt);
  }
}

struct Arrival {
  std::string bytes;
  Milliseconds at;
};

// Bytes arriving at their times, with Next at each deadline between them, as the
// host calls it.
Events ArrivingOn(const Link& link, const std::vector<Arrival>& arrivals) {
  InputDecoder decoder = DecoderFor(link);
  Events events;
  for (const Arrival& arrival : arrivals) {
    while (const auto deadline = decoder.Deadline()) {
      if (*deadline > arrival.at) break;
      DrainInto(decoder, *deadline, events);
    }
    decoder.Feed(Bytes(arrival.bytes), arrival.at);
    DrainInto(decoder, arrival.at, events);
  }
  Settle(decoder, events);
  return events;
}

TEST(InputDecoderTiming, WhatFollowsEscDependsOnTheLinkAndWhenItArrived) {
  struct TimedCase {
    const char* what;
    Link link;
    std::vector<Arrival> arrivals;
    Events expected;
  };
  const Milliseconds inTime = kLocalEscapeDeadline - 1;
  const Milliseconds late = kLocalEscapeDeadline + 5;
  const Milliseconds slowLinkDeadline = EscapeDeadlineFor(kSlowLink.roundTrip);
  // clang-format off
  const TimedCase cases[] = {
      {"ESC s within the deadline", kLocal, {{"\x1b", 0}, {"s", inTime}}, {Ext(31)}},
      {"ESC then s after it", kLocal, {{"\x1b", 0}, {"s", kLocalEscapeDeadline}}, {kEsc, Key('s')}},
      {"ESC then an arrow after it", kLocal, {{"\x1b", 0}, {"\x1b[A", 500}}, {kEsc, Ext(72)}},
      {"the deadline runs from the last byte", kLocal,
       {{"\x1b", 0}, {"[", inTime}, {"1;5", 2 * inTime}, {"A", 3 * inTime}}, {Ext(141)}},
      {"ESC ESC alone is two Esc keys", kLocal, {{"\x1b\x1b", 0}}, {kEsc, kEsc}},
      {"a character split over reads waits for its rest", kLocal, {{"\xc3", 0}, {"\xa9", 10 * late}}, {Key(130)}},
      // ESC and an introducer alone: Alt with its key, or an arrow cut short; no Esc.
      {"ESC [ alone is [", kLocal, {{"\x1b[", 0}}, {Key('[')}},
      {"ESC ESC [ alone is [", kLocal, {{"\x1b\x1b[", 0}}, {Key('[')}},
      {"ESC O alone is Alt-O", kLocal, {{"\x1bO", 0}}, {Ext(24)}},
      {"ESC P alone is Alt-P", kLocal, {{"\x1bP", 0}}, {Ext(25)}},
      {"ESC X alone is Alt-X", kLocal, {{"\x1bX", 0}}, {Ext(45)}},
      {"ESC ] alone is ]", kLocal, {{"\x1b]", 0}}, {Key(']')}},
      // Sequences cut short on a slow read are dropped, never the Esc key.
      {"an arrow cut after ESC [", kLocal, {{"\x1b[", 0}, {"A", late}}, {Key('['), Key('A')}},
      {"a sequence cut after its parameters", kLocal, {{"\x1b[1;", 0}, {"5A", late}}, {Key('5'), Key('A')}},
      {"an Alt arrow cut short", kLocal, {{"\x1b\x1b[1", 0}, {"A", late}}, {Key('A')}},
      {"a Linux function key cut short", kLocal, {{"\x1b[[", 0}, {"A", late}}, {Key('A')}},
      // On a link whose round trip is 100 ms the deadline covers a split of 150 ms.
      {"an arrow split 45 ms after ESC", kSlowLink, {{"\x1b", 0}, {"[A", 45}}, {Ext(72)}},
      {"an arrow split 150 ms after ESC", kSlowLink, {{"\x1b", 0}, {"[A", 150}}, {Ext(72)}},
      {"an arrow split twice", kSlowLink, {{"\x1b", 0}, {"[", 150}, {"A", 300}}, {Ext(72)}},
      {"a bare Esc there is still Esc", kSlowLink, {{"\x1b", 0}, {"x", slowLinkDeadline}}, {kEsc, Key('x')}},
      // Behind a BBS, SyncTERM's Alt-S comes as two writes, which may arrive well apart.
      {"a BBS client's Alt-S split by 100 ms", kBbsClientAnswered, {{"\x1b", 0}, {"s", 100}}, {Ext(31)}},
      {"a BBS client's Alt-S split by 200 ms", kBbsClientAnswered, {{"\x1b", 0}, {"s", 200}}, {Ext(31)}},
      {"a bare Esc there is Esc at its deadline", kBbsClientAnswered, {{"\x1b", 0}, {"x", kBbsShortestEscapeDeadline}},
       {kEsc, Key('x')}},
      {"a lone ESC there is Esc", kBbsClientAnswered, {{"\x1b", 0}}, {kEsc}},
      // The kitty protocol sends Esc whole: nothing waits for a deadline.
      {"kitty: Esc split by a second", kKitty, {{"\x1b", 0}, {"[27u", 1000}}, {kEsc}},
      {"kitty: an arrow split by a second", kKitty, {{"\x1b[", 0}, {"A", 1000}}, {Ext(72)}},
      {"kitty: a lone ESC waits for its rest", kKitty, {{"\x1b", 0}}, {}},
      // Replies awaited from time 0: strings, a reply split on the way, and the break key.
      {"a reply split on a slow link", kAwaiting, {{"\x1b[?6", 0}, {"2;22c", 300}}, {Attributes(300)}},
      {"a string reply, then the attributes", kAwaiting, {{"\x1bP1$r0 q\x1b\\", 50}, {"\x1b[?62c", 60}},
       {Style(0), Attributes(60)}},
      {"an ESC before the reply is the Esc key", kAwaiting, {{"\x1b", 10}, {"\x1b[?6c", 80}}, {kEsc, Attributes(80)}},
      {"Alt-P alone waits while replies are awaited", kAwaiting, {{"\x1bP", 10}}, {Ext(25)}},
      {"the break key 5 ms after an open string", kAwaiting, {{"\x1bP", 0}, {"\x1c", 5}}, {kBreak}},
      {"after the attributes Alt-P is Alt-P again", kAwaiting, {{"\x1b[?6c", 20}, {"\x1bPab\x13", 500}},
       {Attributes(20), Ext(25), Key('a'), Key('b'), Key(19)}},
      {"the awaiting runs out", kAwaiting, {{"\x1b]x", kReplyTimeLimit}}, {Key(']'), Key('x')}},
      {"a string still open then is dropped", kAwaiting, {{"\x1b]11;rgb", 100}, {"x", kReplyTimeLimit + 10}},
       {Key('x')}},
      {"a late reply still gives its time", kAwaiting, {{"\x1b[?6c", 2 * kReplyTimeLimit}},
       {Attributes(2 * kReplyTimeLimit)}},
      {"a reply to no query took no time", kLocal, {{"\x1b[?6c", 70}}, {Attributes(0)}},
  };
  // clang-format on
  for (const TimedCase& c : cases) {
    const Events events = ArrivingOn(c.link, c.arrivals);
    EXPECT_EQ(events, c.expected) << c.what << ": " << Describe(events);
  }
}

TEST(InputDecoderTiming, FeedDecidesAnOverdueEscEvenWithoutNext) {
  InputDecoder decoder;
  decoder.Feed(Bytes("\x1b"), 0);
  decoder.Feed(Bytes("\x1b[B"), kLocalEscapeDeadline + 5);
  Events events;
  DrainInto(decoder, kLocalEscapeDeadline + 5, events);
  EXPECT_EQ(events, (Events{kEsc, Ext(80)}));
}

TEST(InputDecoderTiming, EverySplitOfASequenceDecodesAsTheWhole) {
  const std::string stream = "\x1b[1;5A\x1b\x1b[5~\x1b[?1u\x1bP1$r\x1b\\\x1bs\xc3\xa9\x1b[57362;5u\x1b[[B";
  for (const Link& link : {kLocal, kAwaiting}) {
    const Events whole = DecodeWhole(link, stream);
    for (std::size_t first = 0; first <= stream.size(); ++first) {
      for (std::size_t second = first; second <= stream.size(); ++second) {
        const std::string chunks[] = {stream.substr(0, first), stream.substr(first, second - first),
                                      stream.substr(second)};
        std::vector<Arrival> arrivals;
        Milliseconds now = 0;
        for (const std::string& chunk : chunks) {
          if (chunk.empty()) continue;
          arrivals.push_back({chunk, now});
          now += kLocalEscapeDeadline - 1;
        }
        ASSERT_EQ(ArrivingOn(link, arrivals), whole) << "split at " << first << " and " << second;
      }
    }
  }
}

// --- The fuzzer's seeds ----------------------------------------------------------------

// One seed a table, all its cases back to back. WRITE_FUZZ_SEEDS=1 writes them after
// a change to the tables; otherwise this checks they are as the tables are.
TEST(InputDecoderFuzzSeeds, AreTheTablesAbove) {
  const std::filesystem::path directory = std::filesystem::path(SOURCE_DIR) / "tests/fuzz/input_decoder_seeds";
  const bool write = std::getenv("WRITE_FUZZ_SEEDS") != nullptr;
  if (write) std::filesystem::create_directories(directory);
  for (const Table* table : kTables) {
    const std::vector<std::uint8_t> seed = fuzz_input::Encode(table->link, Concatenated(*table));
    const std::filesystem::path path = directory / table->name;
    if (write) {
      std::ofstream(path, std::ios::binary)
          .write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
      continue;
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> stored{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(stored, seed) << path << " is not as its table; run this test with WRITE_FUZZ_SEEDS=1";
  }
  const auto files = std::distance(std::filesystem::directory_iterator(directory), {});
  EXPECT_EQ(files, std::ssize(kTables)) << "a seed in " << directory << " has no table";
}

}  // namespace
