// A terminal profile with every field chosen: the renderer fuzzer and the oracle tests
// reach each combination without a list of fields to keep. The structured bindings
// below name every field of the profile and of its replies, so a field added to either
// stops this compiling until it is chosen here too.
#pragma once

#include <span>
#include <string>

#include "page_changes.h"
#include "terminal_profile.h"

namespace oracle {

template <typename Value>
void ChooseOne(Value& value, std::span<const Value> values, const Choose& choose) {
  value = values[choose(static_cast<unsigned>(values.size()))];
}

inline void ChooseFlag(bool& flag, const Choose& choose) { flag = choose(2) == 0; }

inline console::ansi::TerminalProfile RandomProfile(const Choose& choose) {
  namespace ansi = console::ansi;
  ansi::TerminalProfile profile;
  auto& [identity, showsPages, colours, encoding, erases, edits, repeats, deleteKeepsLast, lastColumn, bareLineFeeds,
         hidesCursor, keyboardModes, cursorShapes, asksCursorStyle, asksToResize, sizeByReport, consoleTone, replies] =
      profile;
  ChooseOne<ansi::TerminalIdentity>(identity, ansi::kTerminalIdentities, choose);
  ChooseOne<ansi::ColourScheme>(colours, ansi::kColourSchemes, choose);
  ChooseOne<ansi::GlyphEncoding>(encoding, ansi::kGlyphEncodings, choose);
  ChooseOne<ansi::LastColumn>(lastColumn, ansi::kLastColumnRules, choose);
  ChooseOne<ansi::CursorShapes>(cursorShapes, ansi::kCursorShapeControls, choose);
  for (bool* flag : {&showsPages, &erases, &edits, &repeats, &deleteKeepsLast, &bareLineFeeds, &hidesCursor,
                     &keyboardModes, &asksCursorStyle, &asksToResize, &sizeByReport, &consoleTone})
    ChooseFlag(*flag, choose);
  auto& [attributesAnswered, kittyKeyboardGranted, cursorStyle, roundTripMs] = replies;
  ChooseFlag(attributesAnswered, choose);
  ChooseFlag(kittyKeyboardGranted, choose);
  constexpr unsigned kStyles = 7;  // DECSCUSR 0 to 6
  constexpr unsigned kRoundTrips = 500;
  if (choose(2) == 0) cursorStyle = static_cast<int>(choose(kStyles));
  if (choose(2) == 0) roundTripMs = choose(kRoundTrips);
  return profile;
}

// The fields of a profile that bear on what the renderer sends, for failure messages.
inline std::string Describe(const console::ansi::TerminalProfile& profile) {
  const auto& [identity, showsPages, colours, encoding, erases, edits, repeats, deleteKeepsLast, lastColumn,
               bareLineFeeds, hidesCursor, keyboardModes, cursorShapes, asksCursorStyle, asksToResize, sizeByReport,
               consoleTone, replies] = profile;
  const auto number = [](auto value) { return std::to_string(static_cast<int>(value)); };
  return "profile: identity " + number(identity) + ", colours " + number(colours) + ", encoding " + number(encoding) +
         ", erases " + number(erases) + ", edits " + number(edits) + ", repeats " + number(repeats) +
         ", delete keeps last glyph " + number(deleteKeepsLast) + ", last column " + number(lastColumn) +
         ", bare line feeds " + number(bareLineFeeds);
}

}  // namespace oracle
