// A field drawn by the test on a backdrop that no editor ever draws, and a Generator on
// the scripted host to edit it with. Cells are compared as two strings, one character and
// one colour letter per cell, so a failure shows the whole field.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "generator.h"
#include "scripted_host.h"

namespace field_rig {

constexpr int kFieldRow = 7;
constexpr std::int16_t kNextCol = 5;
constexpr std::int16_t kNextRow = 20;

// White on red and light grey on black: colours the editors never draw with, so any
// write outside the field stays visible to the end of a run.
constexpr console::Cell kBackdrop{177, console::MakeAttribute(15, 4)};
constexpr console::Attribute kFrameAttribute = console::MakeAttribute(7, 0);
constexpr char kPlaceholderLook = '_';

struct ColourLetter {
  char letter;
  console::Attribute attribute;
};
// Foreground on black: L light green, g green, y yellow, d dark grey, w light grey, m magenta.
// clang-format off
constexpr ColourLetter kColourLetters[] = {
    {'L', console::MakeAttribute(10, 0)}, {'g', console::MakeAttribute(2, 0)}, {'y', console::MakeAttribute(14, 0)},
    {'d', console::MakeAttribute(8, 0)},  {'w', console::MakeAttribute(7, 0)}, {'m', console::MakeAttribute(5, 0)},
};
// clang-format on

inline console::Attribute AttributeOfLetter(char letter) {
  for (const ColourLetter& colour : kColourLetters)
    if (colour.letter == letter) return colour.attribute;
  ADD_FAILURE() << "no colour letter " << letter;
  return 0;
}

inline char LetterOfAttribute(console::Attribute attribute) {
  for (const ColourLetter& colour : kColourLetters)
    if (colour.attribute == attribute) return colour.letter;
  return '?';
}

// The CP437 bytes a look stands for: '_' is PlaceholderChar.
inline std::string CellsOfLook(std::string_view look) {
  std::string cells;
  for (char ch : look) cells.push_back(ch == kPlaceholderLook ? static_cast<char>(appgen::PlaceholderChar) : ch);
  return cells;
}

// The scripted host, with a watch on every display update (each one precedes a key read).
class FieldHost : public testing_support::ScriptedHost {
 public:
  void Present(const console::ScreenImage& page, console::CursorPosition cursor) override {
    if (watch) {
      watch(cursor);
    } else {
      ScriptedHost::Present(page, cursor);
    }
  }
  std::function<void(console::CursorPosition)> watch;
};

class FieldRig {
 public:
  // Draws "[", the field's cells as the look gives them, and "]" on the backdrop, and
  // leaves the cursor in column 1 of the field's row, where a form would.
  FieldRig(int startCol, std::string_view text, std::string_view colours)
      : startCol_(startCol), width_(static_cast<int>(text.size())) {
    generator.Screen.InitConsole();
    generator.Cursor.Initialise();
    console::ScreenImage& page = generator.Screen.VisiblePage;
    for (int row = 1; row <= console::kRows; ++row)
      for (int col = 1; col <= console::kColumns; ++col) console::PutCell(page, col, row, kBackdrop);
    console::PutCell(page, startCol - 1, kFieldRow, console::Cell{'[', kFrameAttribute});
    console::PutCell(page, startCol + width_, kFieldRow, console::Cell{']', kFrameAttribute});
    const std::string cells = CellsOfLook(text);
    for (int at = 0; at < width_; ++at) {
      const console::Cell cell{static_cast<std::uint8_t>(cells[at]), AttributeOfLetter(colours[at])};
      console::PutCell(page, startCol + at, kFieldRow, cell);
    }
    drawn_ = page;
    generator.Screen.SetCursorPos(1, kFieldRow);
  }

  std::int16_t StartCol() const { return static_cast<std::int16_t>(startCol_); }

  std::string Text() const {
    std::string text;
    for (int at = 0; at < width_; ++at) {
      const std::uint8_t ch = CellAtOffset(at).character;
      text.push_back(ch == appgen::PlaceholderChar ? kPlaceholderLook : static_cast<char>(ch));
    }
    return text;
  }
  std::string Colours() const {
    std::string colours;
    for (int at = 0; at < width_; ++at) colours.push_back(LetterOfAttribute(CellAtOffset(at).attribute));
    return colours;
  }

  console::CursorPosition Cursor() const { return generator.Screen.Cursor(); }
  int CursorOffset() const { return Cursor().col - startCol_; }
  bool CursorOnFieldRow() const { return Cursor().row == kFieldRow; }

  // "" when every cell but the field's still shows what was drawn, else the first changed one.
  std::string FirstChangeOutside() const {
    for (int row = 1; row <= console::kRows; ++row)
      for (int col = 1; col <= console::kColumns; ++col) {
        const bool inField = row == kFieldRow && col >= startCol_ && col < startCol_ + width_;
        if (!inField && console::CellAt(Page(), col, row) != console::CellAt(drawn_, col, row))
          return "(" + std::to_string(col) + ", " + std::to_string(row) + ")";
      }
    return "";
  }

  // Runs an editor until it returns or waits for a key the script does not have.
  void EditUntilKeysRunOut(const std::function<void()>& edit) {
    try {
      edit();
    } catch (const testing_support::ScriptExhausted&) {
    }
  }

  // The field's cells in the saved application file, when the writer saved one.
  std::optional<std::string> SavedField() const {
    if (host.files.empty()) return std::nullopt;
    const std::vector<std::uint8_t>& bytes = host.files.begin()->second;
    std::string line;
    int row = 1;
    for (std::size_t at = 0; at < bytes.size() && row <= kFieldRow; ++at) {
      if (bytes[at] == '\n')
        ++row;
      else if (row == kFieldRow && bytes[at] != '\r')
        line.push_back(static_cast<char>(bytes[at]));
    }
    if (line.size() < static_cast<std::size_t>(startCol_ - 1 + width_)) return line;
    return line.substr(static_cast<std::size_t>(startCol_ - 1), static_cast<std::size_t>(width_));
  }

  FieldHost host;
  appgen::Generator generator{host};

 private:
  const console::ScreenImage& Page() const { return generator.Screen.VisiblePage; }
  console::Cell CellAtOffset(int offset) const { return console::CellAt(Page(), startCol_ + offset, kFieldRow); }

  int startCol_;
  int width_;
  console::ScreenImage drawn_{};
};

struct QuitKey {
  const char* name;
  bool extended;
  std::uint8_t code;
  bool saves;
};
// clang-format off
constexpr QuitKey kQuitKeys[] = {
    {"Ctrl-S", false, 19, true},
    {"Alt-S", true, 31, true},
    {"Alt-R", true, 19, true},
    {"Esc", false, 27, false},
};
// clang-format on

inline void TypeQuitKey(testing_support::ScriptedHost& host, const QuitKey& key) {
  if (key.extended) {
    host.TypeExtended(key.code);
  } else {
    host.TypeCode(key.code);
  }
}

// After a save or exit key the program has ended with 0 and read nothing more (the two
// codes typed after the key are left); where a file was saved, its field shows `shown`.
inline void ExpectEndedByQuitKey(FieldRig& rig, const QuitKey& key, int exitCode, std::string_view shown) {
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(rig.generator.QuitRequested);
  EXPECT_EQ(rig.host.KeysLeft(), 2u) << "nothing after the key is read";
  if (!key.saves) {
    EXPECT_TRUE(rig.host.files.empty()) << "Esc saves nothing";
  }
  if (key.saves && rig.SavedField()) {
    EXPECT_EQ(*rig.SavedField(), CellsOfLook(shown)) << "nothing drawn for the key";
  }
}

// Every code but Enter and the save and exit keys, the favoured ones (Backspace, say)
// half of the time, so that a field fills and empties again and again.
inline std::vector<std::uint8_t> StormCodes(std::size_t count, unsigned seed, std::string_view favoured) {
  std::vector<std::uint8_t> allowed;
  for (int code = 0; code <= 255; ++code)
    if (code != 13 && code != 19 && code != 27 && code != 31) allowed.push_back(static_cast<std::uint8_t>(code));
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::size_t> pickAllowed(0, allowed.size() - 1);
  std::uniform_int_distribution<std::size_t> pickFavoured(0, favoured.size() - 1);
  std::bernoulli_distribution takeFavoured(0.5);
  std::vector<std::uint8_t> codes;
  for (std::size_t at = 0; at < count; ++at) {
    const bool favour = takeFavoured(random);
    codes.push_back(favour ? static_cast<std::uint8_t>(favoured[pickFavoured(random)]) : allowed[pickAllowed(random)]);
  }
  return codes;
}

// A code 0 can only come as the first half of an extended key: it takes the next code along.
inline void TypeStorm(testing_support::ScriptedHost& host, const std::vector<std::uint8_t>& codes) {
  for (std::size_t at = 0; at < codes.size(); ++at) {
    if (codes[at] != 0) {
      host.TypeCode(codes[at]);
    } else if (at + 1 < codes.size() && codes[at + 1] != 0) {
      host.TypeExtended(codes[++at]);
    }
  }
}

}  // namespace field_rig
