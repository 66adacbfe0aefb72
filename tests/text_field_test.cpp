// The styled text field on the scripted host: word capitals and class colours, Backspace
// with the keystroke history, the full field, Enter, extended keys, the save and exit
// keys, and a long storm of keys that must never reach past the field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field_rig.h"

namespace {

using field_rig::FieldRig;
using field_rig::kFieldRow;
using field_rig::kNextCol;
using field_rig::kNextRow;

constexpr int kStartCol = 20;
// Word states seen here are 0 and 1, so -1 can mark a case whose word state is left uncompared.
constexpr int kNotChecked = -1;
// Upper bound for KeyCount in the storm test. The Backspace cases queue more keys than this, such
// as 2 + 60 + 4 = 66, to run with a full history.
constexpr int kHistoryEntries = 41;

// The widths must not be negative: the cast to size_t would turn -1 into a huge length.
std::string Empty(int width) { return std::string(static_cast<std::size_t>(width), '_'); }
std::string EmptyColours(int width) { return std::string(static_cast<std::size_t>(width), 'd'); }
std::string Repeated(char code, int count) { return std::string(static_cast<std::size_t>(count), code); }

// Text and colour strings hold one character per cell, so each must be exactly maxLen long. In the
// colours, L is a capital, g a small letter, y a digit and d punctuation or an empty cell.
struct TextFieldCase {
  const char* what;
  int maxLen;
  std::string keys;
  std::string text;
  std::string colours;
  // Counted from kStartCol; it equals maxLen when the field is full, one past the last cell.
  int cursorOffset;
  // 1 after a letter, so the next letter is small; 0 at the start or after a digit or punctuation,
  // so the next one is a capital.
  int wordState;
  bool upperOnly = false;
  std::string before = "";  // the field as the form left it; empty cells when not given
  std::string beforeColours = "";
};

// Types the keys into the field and stops where the script runs out, inside the field.
void TypeAndCheck(const TextFieldCase& c) {
  SCOPED_TRACE(c.what);
  // An empty string selects the default cells, so a case cannot ask for an empty screen string.
  const std::string before = c.before.empty() ? Empty(c.maxLen) : c.before;
  const std::string beforeColours = c.beforeColours.empty() ? EmptyColours(c.maxLen) : c.beforeColours;
  FieldRig rig(kStartCol, before, beforeColours);
  rig.generator.UpperOnly = c.upperOnly;
  rig.host.Type(c.keys);
  // The keys hold no Enter, so the edit would not return by itself; the checks below see the field
  // as the last key left it.
  rig.EditUntilKeysRunOut(
      [&] { rig.generator.EditTextField(kStartCol, static_cast<std::int16_t>(c.maxLen), kNextCol, kNextRow); });
  EXPECT_EQ(rig.Text(), c.text);
  EXPECT_EQ(rig.Colours(), c.colours);
  EXPECT_EQ(rig.CursorOffset(), c.cursorOffset);
  EXPECT_TRUE(rig.CursorOnFieldRow());
  if (c.wordState != kNotChecked) {
    EXPECT_EQ(rig.generator.WordState, c.wordState);
  }
  EXPECT_EQ(rig.FirstChangeOutside(), "");
}

// In "o'neil" the apostrophe resets the word state, so the n becomes N. "a/b:c@d!" uses the codes
// just outside the digits (/ and :) and just below A (@). The last string is split before its b
// because b is a hex digit and would otherwise be read as part of \x14.
TEST(TextField, LettersTakeWordCapitalsAndEveryClassItsColour) {
  // clang-format off
  const TextFieldCase cases[] = {
      {"small letters", 12, "hello world", "Hello World_", "LggggdLggggd", 11, 1},
      {"capitals inside a word", 10, "MACDONALD", "Macdonald_", "Lggggggggd", 9, 1},
      {"the apostrophe ends a word", 8, "o'neil", "O'Neil__", "LdLgggdd", 6, 1},
      {"a digit ends a word", 6, "4you", "4You__", "yLggdd", 4, 1},
      {"a digit last", 6, "ab1", "Ab1___", "Lgyddd", 3, 0},
      {"punctuation at the edges of its ranges", 8, "a/b:c@d!", "A/B:C@D!", "LdLdLdLd", 8, 0},
      {"ignored codes draw nothing and keep the word", 6, "a[`{~\x7f\x80\xff\x01\x03\t\x1e\x14" "b", "Ab____",
       "Lgdddd", 2, 1},
  };
  // clang-format on
  for (const TextFieldCase& c : cases) TypeAndCheck(c);
}

// Capitals change only what is drawn: after "ab" the word state is still 1, and after "a1" it is
// 0, as in an ordinary field.
TEST(TextField, AbbreviationFieldTakesCapitalsOnly) {
  // clang-format off
  const TextFieldCase cases[] = {
      {"two small letters", 2, "ab", "AB", "LL", 2, 1, true},
      {"mixed case", 4, "MaCd", "MACD", "LLLL", 4, 1, true},
      {"a digit is still yellow", 2, "a1", "A1", "Ly", 2, 0, true},
  };
  // clang-format on
  for (const TextFieldCase& c : cases) TypeAndCheck(c);
}

// Ignored keys and letters dropped by a full field also take a history entry, while Backspace
// gives up one entry and one cell. So "a1\t\b" erases the 1 but returns to the state after it, 0,
// and b becomes B. With "abcd" in two cells, two Backspaces empty the field yet leave the entries
// of a and b, so e stays small; the fourth reaches the starting state 0.
TEST(TextField, BackspaceErasesLeftAndGivesBackTheRecordedWordState) {
  // clang-format off
  const TextFieldCase cases[] = {
      {"after an ignored code", 4, "a1\t\bb", "AB__", "LLdd", 2, 1},
      {"the same keys without the ignored code", 4, "a1\bb", "Ab__", "Lgdd", 2, 1},
      {"as the first key", 4, "\b", "____", "dddd", 0, 0},
      {"on the first cell, then a letter", 4, "a\b\bb", "B___", "Lddd", 1, 1},
      {"erases the last cell of a full field", 2, "abc\b", "A_", "Ld", 1, 1},
      {"two after typing on in a full field", 2, "abcd\b\b", "__", "dd", 0, 1},
      {"and the next letter is small", 2, "abcd\b\be", "e_", "gd", 1, 1},
      {"a third, on the first cell", 2, "abcd\b\b\b", "__", "dd", 0, 1},
      {"a fourth", 2, "abcd\b\b\b\b", "__", "dd", 0, 0},
      {"a fourth, and the next letter is a capital", 2, "abcd\b\b\b\be", "E_", "Ld", 1, 1},
      {"after the history has filled up", 4, "ab" + Repeated('[', 60) + "1\t\bc", "AbC_", "LgLd", 3, 1},
      {"all the way to the first cell after the history has filled up", 8,
       Repeated('[', 40) + "abcdefgh" + Repeated('\b', 10), Empty(8), EmptyColours(8), 0, kNotChecked},
  };
  // clang-format on
  for (const TextFieldCase& c : cases) TypeAndCheck(c);
}

TEST(TextField, BackspaceOnTheFirstCellLeavesOneEntryInUse) {
  for (const char* keys : {"\b", "ab\b\b\b"}) {
    FieldRig rig(kStartCol, Empty(4), EmptyColours(4));
    rig.host.Type(keys);
    rig.EditUntilKeysRunOut([&] { rig.generator.EditTextField(kStartCol, 4, kNextCol, kNextRow); });
    // The entry with the starting word state must survive, however often Backspace is pressed on
    // the first cell.
    EXPECT_EQ(rig.generator.KeyCount, 1) << keys;
  }
}

// In "ab7." the 7 would set the word state to 0 if it were drawn; dropped, it leaves the 1 from b.
TEST(TextField, AFullFieldDrawsNothingMore) {
  // clang-format off
  const TextFieldCase cases[] = {
      {"a third letter", 2, "abc", "Ab", "Lg", 2, 1},
      {"a digit and punctuation leave the word state", 2, "ab7.", "Ab", "Lg", 2, 1},
  };
  // clang-format on
  for (const TextFieldCase& c : cases) TypeAndCheck(c);
}

// Old text is not cleared on entry: "ne" replaces two cells and leaves "dtext_". Backspace on the
// first cell blanks that cell and stays there.
TEST(TextField, ARevisitedFieldIsTypedOverFromTheLeft) {
  // clang-format off
  const TextFieldCase cases[] = {
      {"typing", 8, "ne", "Nedtext_", "Lggggggd", 2, 1, false, "Oldtext_", "Lggggggd"},
      {"Backspace first", 8, "\b", "_ldtext_", "dggggggd", 0, 0, false, "Oldtext_", "Lggggggd"},
  };
  // clang-format on
  for (const TextFieldCase& c : cases) TypeAndCheck(c);
}

TEST(TextField, EnterLeavesTheFieldForTheNextOne) {
  struct EnterCase {
    const char* what;
    int maxLen;
    const char* keys;
    const char* before;
    const char* beforeColours;
    const char* text;
  };
  // clang-format off
  const EnterCase cases[] = {
      {"as the first key", 8, "\rxy", "Oldtext_", "Lggggggd", "Oldtext_"},
      {"in a full field", 2, "abc\rxy", "__", "dd", "Ab"},
      {"after a Backspace", 4, "ab\b\rxy", "____", "dddd", "A___"},
  };
  // clang-format on
  for (const EnterCase& c : cases) {
    SCOPED_TRACE(c.what);
    FieldRig rig(kStartCol, c.before, c.beforeColours);
    rig.host.Type(c.keys);
    // Called directly, because Enter makes the edit return while keys are still queued.
    rig.generator.EditTextField(kStartCol, static_cast<std::int16_t>(c.maxLen), kNextCol, kNextRow);
    EXPECT_EQ(rig.Text(), c.text);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(rig.Cursor(), (console::CursorPosition{kNextCol, kNextRow}));
    EXPECT_EQ(rig.generator.LastKey, 13);
    EXPECT_EQ(rig.host.KeysLeft(), 2u) << "the keys after Enter belong to the next field";
    EXPECT_EQ(rig.FirstChangeOutside(), "");
  }
}

TEST(TextField, ArrowAndFunctionKeysTypeTheirScanCodes) {
  FieldRig rig(kStartCol, Empty(6), EmptyColours(6));
  const std::uint8_t scanCodes[] = {75, 77, 59, 72, 80, 48};  // Left, Right, F1, Up, Down, Alt-B
  for (std::uint8_t scan : scanCodes) rig.host.TypeExtended(scan);
  rig.EditUntilKeysRunOut([&] { rig.generator.EditTextField(kStartCol, 6, kNextCol, kNextRow); });
  // The scan codes are read as characters: 75 is K, 77 is M made small inside the word, 59 is a
  // semicolon that ends the word, 72 and 80 give Hp, and 48 is the digit 0, which leaves the word
  // state at 0.
  EXPECT_EQ(rig.Text(), "Km;Hp0");
  EXPECT_EQ(rig.Colours(), "LgdLgy");
  EXPECT_EQ(rig.generator.WordState, 0);
}

TEST(TextField, SaveAndExitKeysEndTheProgramInEveryStateOfTheField) {
  struct FieldState {
    const char* what;
    int maxLen;
    const char* keys;
    const char* shown;
  };
  // clang-format off
  const FieldState states[] = {
      {"empty", 4, "", "____"},
      {"middle of a word", 8, "ab", "Ab______"},
      {"full", 2, "abc", "Ab"},
  };
  // clang-format on
  for (const FieldState& state : states)
    for (const field_rig::QuitKey& key : field_rig::kQuitKeys) {
      SCOPED_TRACE(std::string(key.name) + " in a field " + state.what);
      FieldRig rig(kStartCol, Empty(state.maxLen), EmptyColours(state.maxLen));
      rig.host.Type(state.keys);
      field_rig::TypeQuitKey(rig.host, key);
      // If the quit key were ignored, these keys would type on and leave by Enter, so the edit
      // would return instead of running out of script.
      rig.host.Type("x\r");
      const int exitCode = testing_support::ScriptedHost::Run(
          [&] { rig.generator.EditTextField(kStartCol, static_cast<std::int16_t>(state.maxLen), kNextCol, kNextRow); });
      field_rig::ExpectEndedByQuitKey(rig, key, exitCode, state.shown);
    }
}

TEST(TextField, AKeyStormNeverReachesPastTheField) {
  constexpr int kMaxLen = 8;
  constexpr std::size_t kStormLength = 300000;
  FieldRig rig(kStartCol, Empty(kMaxLen), EmptyColours(kMaxLen));
  field_rig::TypeStorm(rig.host, field_rig::StormCodes(kStormLength, 8, "\b"));
  int cursorEscapes = 0;
  int historyOverruns = 0;
  // The counters are captured by reference and checked once after the run, so a fault repeated
  // over the storm gives one failure, not thousands.
  rig.host.watch = [&](console::CursorPosition cursor) {
    // Column kStartCol + kMaxLen, here 28, is allowed because the cursor rests there when the
    // field is full.
    if (cursor.row != kFieldRow || cursor.col < kStartCol || cursor.col > kStartCol + kMaxLen) ++cursorEscapes;
    if (rig.generator.KeyCount < 0 || rig.generator.KeyCount > kHistoryEntries) ++historyOverruns;
  };
  rig.EditUntilKeysRunOut([&] { rig.generator.EditTextField(kStartCol, kMaxLen, kNextCol, kNextRow); });
  // Shows that the whole storm was read; otherwise the zero counts below could come from an edit
  // that stopped early.
  EXPECT_EQ(rig.host.KeysLeft(), 0u);
  EXPECT_EQ(cursorEscapes, 0);
  EXPECT_EQ(historyOverruns, 0);
  EXPECT_EQ(rig.FirstChangeOutside(), "");
  EXPECT_EQ(rig.Colours().find('?'), std::string::npos) << rig.Colours();
}

}  // namespace
