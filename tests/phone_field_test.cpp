// The phone-number field on the scripted host: ten digit cells around two separators
// that are never written, Backspace by offset, dropped codes, Enter, the save and exit
// keys, and a long storm of keys that must never write past the digit cells.
#include <gtest/gtest.h>

#include <string>

#include "field_rig.h"

namespace {

using field_rig::FieldRig;
using field_rig::kFieldRow;
using field_rig::kNextCol;
using field_rig::kNextRow;

constexpr int kStartCol = 30;
// Offsets count from kStartCol. The digits are on 0 to 2, 4 to 6 and 8 to 11 and the separators on
// 3 and 7, so a full field leaves the cursor on 12, in column 42.
constexpr int kClosingOffset = 12;

// The twelve cells before the closing cell, as the shipped forms draw them.
constexpr const char* kEmptyField = "___.___.____";
// One letter for each cell. The cases below expect `d` on an empty cell and `y` on a typed digit.
constexpr const char* kEmptyColours = "dddddddddddd";

// `before` and its colours are drawn first, then `keys` are typed; text, colours and cursorOffset
// are what must be there afterwards. The defaults let a case that begins with an empty field stop
// at cursorOffset.
struct PhoneCase {
  const char* what;
  std::string keys;
  std::string text;
  std::string colours;
  int cursorOffset;
  std::string before = kEmptyField;
  std::string beforeColours = kEmptyColours;
};

// All the keys are queued before the editor starts, and the run ends when they are used up. No
// Enter is needed, so the cursor is checked where the last key left it.
void TypeAndCheck(const PhoneCase& c) {
  SCOPED_TRACE(c.what);
  FieldRig rig(kStartCol, c.before, c.beforeColours);
  rig.host.Type(c.keys);
  rig.EditUntilKeysRunOut([&] { rig.generator.EditPhoneField(kStartCol, kNextCol, kNextRow); });
  EXPECT_EQ(rig.Text(), c.text);
  EXPECT_EQ(rig.Colours(), c.colours);
  EXPECT_EQ(rig.CursorOffset(), c.cursorOffset);
  EXPECT_TRUE(rig.CursorOnFieldRow());
  EXPECT_EQ(rig.FirstChangeOutside(), "") << "the closing cell and everything around stay as drawn";
}

// The third digit moves the cursor from 2 to 4, past the separator on 3. A revisited field starts
// on offset 0, so 9 turns 555 into 955, and Backspace there cannot step back but still blanks the
// first cell. The literal with the dropped codes is split before its 2, which would otherwise be
// read as part of the hex escape.
TEST(PhoneField, DigitsFillTheTenDigitCellsAndStepOverTheSeparators) {
  // clang-format off
  const PhoneCase cases[] = {
      {"ten digits", "1234567890", "123.456.7890", "yyydyyydyyyy", kClosingOffset},
      {"an eleventh digit draws nothing", "12345678901", "123.456.7890", "yyydyyydyyyy", kClosingOffset},
      {"three digits step over the first separator", "123", "123.___.____", "yyyddddddddd", 4},
      {"other codes are dropped", "1a Z\t!~[\x7f\x80\xff\x03" "2", "12_.___.____", "yydddddddddd", 2},
      {"a revisited field is typed over from the left", "9", "955.123.4567", "yyydyyydyyyy", 1, "555.123.4567",
       "yyydyyydyyyy"},
      {"Backspace first in a revisited field", "\b", "_55.123.4567", "dyydyyydyyyy", 0, "555.123.4567",
       "yyydyyydyyyy"},
  };
  // clang-format on
  for (const PhoneCase& c : cases) TypeAndCheck(c);
}

// Backspace blanks the cell it lands on, not the one it leaves. It goes back one offset, or two
// where a separator lies between: after 123 the cursor is on 4, and Backspace takes it to 2 and
// erases the 3. A 9 typed next gives 129 and puts the cursor on 4 again.
TEST(PhoneField, BackspaceStepsBackOneDigitCellByOffset) {
  // clang-format off
  const PhoneCase cases[] = {
      {"on offset 0", "\b", "___.___.____", "dddddddddddd", 0},
      {"on offset 1", "1\b", "___.___.____", "dddddddddddd", 0},
      {"on offset 2", "12\b", "1__.___.____", "yddddddddddd", 1},
      {"on offset 4", "123\b", "12_.___.____", "yydddddddddd", 2},
      {"on offset 5", "1234\b", "123.___.____", "yyyddddddddd", 4},
      {"on offset 6", "12345\b", "123.4__.____", "yyydyddddddd", 5},
      {"on offset 8", "123456\b", "123.45_.____", "yyydyydddddd", 6},
      {"on offset 9", "1234567\b", "123.456.____", "yyydyyyddddd", 8},
      {"on offset 10", "12345678\b", "123.456.7___", "yyydyyydyddd", 9},
      {"on offset 11", "123456789\b", "123.456.78__", "yyydyyydyydd", 10},
      {"on the closing cell", "1234567890\b", "123.456.789_", "yyydyyydyyyd", 11},
      {"past the first cell", "12\b\b\b", "___.___.____", "dddddddddddd", 0},
      {"then a digit", "123\b9", "129.___.____", "yyyddddddddd", 4},
  };
  // clang-format on
  for (const PhoneCase& c : cases) TypeAndCheck(c);
}

TEST(PhoneField, SeparatorsStayAsThePictureDrewThem) {
  struct SeparatorLook {
    char character;
    char colour;
  };
  // The 7 looks like a digit and the underscore like an empty cell, so an editor that judged a
  // cell by its character instead of its offset would fail here.
  const SeparatorLook looks[] = {{'.', 'd'}, {'7', 'm'}, {'_', 'd'}, {' ', 'w'}};
  for (const SeparatorLook& look : looks) {
    std::string before = kEmptyField;
    std::string beforeColours = kEmptyColours;
    for (std::size_t at : {3u, 7u}) {
      before[at] = look.character;
      beforeColours[at] = look.colour;
    }
    // The separators are copied from the drawn field: with the look 7 the full field reads
    // 123745677890.
    std::string filled = "123" + before.substr(3, 1) + "456" + before.substr(7, 1) + "7890";
    std::string filledColours = "yyy" + beforeColours.substr(3, 1) + "yyy" + beforeColours.substr(7, 1) + "yyyy";
    SCOPED_TRACE(std::string("separator '") + look.character + "'");
    TypeAndCheck({"typed full", "1234567890", filled, filledColours, kClosingOffset, before, beforeColours});
    // Ten Backspaces go from 12 through 11, 10, 9, 8, 6, 5, 4, 2 and 1 to 0; the eleventh is
    // pressed on offset 0 and must change nothing.
    TypeAndCheck({"typed full and erased", "1234567890" + std::string(11, '\b'), before, beforeColours, 0, before,
                  beforeColours});
  }
}

TEST(PhoneField, ExtendedKeysAreTwoCodesJudgedAlone) {
  FieldRig rig(kStartCol, kEmptyField, kEmptyColours);
  // As characters these codes are K, M, H, P and a semicolon. None is a digit, so the arrows do
  // not move the cursor.
  const std::uint8_t dropped[] = {75, 77, 72, 80, 59};  // Left, Right, Up, Down, F1
  // These scan codes equal the characters 0, 1 and 2, so the three keys type 012 and the cursor
  // steps over the separator to 4.
  const std::uint8_t digits[] = {48, 49, 50};           // Alt-B, Alt-N, Alt-M
  for (std::uint8_t scan : dropped) rig.host.TypeExtended(scan);
  for (std::uint8_t scan : digits) rig.host.TypeExtended(scan);
  rig.EditUntilKeysRunOut([&] { rig.generator.EditPhoneField(kStartCol, kNextCol, kNextRow); });
  EXPECT_EQ(rig.Text(), "012.___.____");
  EXPECT_EQ(rig.CursorOffset(), 4);
}

TEST(PhoneField, EnterLeavesTheFieldWithAnyNumberOfDigits) {
  struct EnterCase {
    const char* what;
    const char* keys;
    const char* before;
    const char* text;
  };
  // clang-format off
  const EnterCase cases[] = {
      {"as the first key", "\rxy", "555.123.4567", "555.123.4567"},
      {"after two digits", "12\rxy", kEmptyField, "12_.___.____"},
      {"in a full field", "1234567890\rxy", kEmptyField, "123.456.7890"},
  };
  // clang-format on
  for (const EnterCase& c : cases) {
    SCOPED_TRACE(c.what);
    FieldRig rig(kStartCol, c.before, kEmptyColours);
    rig.host.Type(c.keys);
    // Enter makes the editor return by itself, so it is called directly and not until the keys run
    // out. The x and y queued behind Enter must still be there afterwards.
    rig.generator.EditPhoneField(kStartCol, kNextCol, kNextRow);
    EXPECT_EQ(rig.Text(), c.text);
    EXPECT_EQ(rig.Cursor(), (console::CursorPosition{kNextCol, kNextRow}));
    EXPECT_EQ(rig.host.KeysLeft(), 2u) << "the keys after Enter belong to the next field";
  }
}

TEST(PhoneField, SaveAndExitKeysEndTheProgramWithAnyNumberOfDigits) {
  struct FieldState {
    const char* digits;
    const char* shown;
  };
  // The cursor is on 0, 6 and 12 in these states when the quit key arrives.
  const FieldState states[] = {{"", kEmptyField}, {"12345", "123.45_.____"}, {"1234567890", "123.456.7890"}};
  for (const FieldState& state : states)
    for (const field_rig::QuitKey& key : field_rig::kQuitKeys) {
      SCOPED_TRACE(std::string(key.name) + " after '" + state.digits + "'");
      FieldRig rig(kStartCol, kEmptyField, kEmptyColours);
      rig.host.Type(state.digits);
      field_rig::TypeQuitKey(rig.host, key);
      // An editor that carried on after the quit key would draw this 9 in a field with room for
      // it, and would then return at Enter instead of ending the program.
      rig.host.Type("9\r");
      const int exitCode =
          testing_support::ScriptedHost::Run([&] { rig.generator.EditPhoneField(kStartCol, kNextCol, kNextRow); });
      field_rig::ExpectEndedByQuitKey(rig, key, exitCode, state.shown);
    }
}

// Offsets 3 and 7 are left out because the cursor must pass over a separator without stopping on
// it.
bool IsRestingOffset(int offset) { return offset >= 0 && offset <= kClosingOffset && offset != 3 && offset != 7; }

TEST(PhoneField, AKeyStormNeverWritesPastTheDigitCells) {
  constexpr std::size_t kStormLength = 300000;
  // Separators unlike anything the editor draws, so a write on one would show.
  FieldRig rig(kStartCol, "___-___-____", "dddmdddmdddd");
  field_rig::TypeStorm(rig.host, field_rig::StormCodes(kStormLength, 8, "\b0123456789"));
  int badCursors = 0;
  // Bad positions are counted and checked once after the run, so a broken editor gives one failure
  // and not a flood of them.
  rig.host.watch = [&](console::CursorPosition cursor) {
    if (cursor.row != kFieldRow || !IsRestingOffset(cursor.col - kStartCol)) ++badCursors;
  };
  rig.EditUntilKeysRunOut([&] { rig.generator.EditPhoneField(kStartCol, kNextCol, kNextRow); });
  // Keys left over would mean that the editor stopped early and that the checks below saw only
  // part of the storm.
  EXPECT_EQ(rig.host.KeysLeft(), 0u);
  EXPECT_EQ(badCursors, 0) << "between codes the cursor rests on a digit cell or the closing cell";
  EXPECT_EQ(rig.FirstChangeOutside(), "");
  const std::string text = rig.Text();
  const std::string colours = rig.Colours();
  EXPECT_EQ(text.substr(3, 1) + text.substr(7, 1), "--");
  EXPECT_EQ(colours.substr(3, 1) + colours.substr(7, 1), "mm");
  // The test does not work out which digits remain, only that character and colour agree in each
  // digit cell: an underscore in `d` or a digit in `y`. A Backspace that blanked the character but
  // left its colour would fail here.
  for (int at : {0, 1, 2, 4, 5, 6, 8, 9, 10, 11})
    EXPECT_TRUE(text[at] == '_' ? colours[at] == 'd' : (text[at] >= '0' && text[at] <= '9' && colours[at] == 'y'))
        << "digit cell " << at << ": " << text << " " << colours;
}

}  // namespace
