// The ANSI art reader: small files as ANSI editors write them, to cells; and broken
// files to errors that name the file, the byte offset and the fault.
#include "ansi_art.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using console::Cell;
using console::MakeAttribute;
using picture_tools::AnsiArtError;
using picture_tools::ArtPicture;
using picture_tools::ParseAnsiArt;

constexpr const char* kName = "fixture.ans";
// Offsets within the record Sauce builds. 7 + 75 + 8 + 4 bytes come before the data type, which
// puts it at 94; two type bytes, two sizes of two bytes and four zeros then put the comment count
// at 104.
constexpr std::size_t kDataTypeAt = 94;
constexpr std::size_t kCommentsAt = 104;

// Joins the parts as std::string, which carries a length, so the zero bytes inside a SAUCE record
// survive.
std::string Bytes(std::initializer_list<std::string> parts) {
  std::string all;
  for (const std::string& part : parts) all += part;
  return all;
}

// Low byte first: 161 becomes A1 00. The value must fit in 16 bits.
std::string LittleEndian(int value) { return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)}; }

// A SAUCE record for character art of the given size.
std::string Sauce(int width, int lines, int comments = 0) {
  // The last two characters are the version, at offsets 5 and 6; the damaged-version case changes
  // the second of them.
  std::string record = "SAUCE00";
  record += std::string(35 + 20 + 20, ' ') + "19951231" + std::string(4, '\0');
  // Braces make a string of exactly these two characters; parentheses would take the first as a
  // repeat count. Width lands at offset 96 and lines at 98, the offsets the size errors are
  // expected to name.
  record += std::string{'\x01', '\x01'} + LittleEndian(width) + LittleEndian(lines) + std::string(4, '\0');
  record += std::string{static_cast<char>(comments), '\0'} + std::string(22, '\0');
  return record;
}

// A comment line is 64 bytes, so two lines make a block of 5 + 128 = 133 bytes. The count must
// match the one given to Sauce.
std::string CommentBlock(int lines) { return "COMNT" + std::string(static_cast<std::size_t>(lines) * 64, 'c'); }

ArtPicture Parse(const std::string& bytes) {
  return ParseAnsiArt(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), kName);
}

// Columns and rows count from 1, as in the cursor sequences.
struct PlacedCell {
  int col;
  int row;
  Cell cell;
};

// One input and the picture expected from it. Only the listed cells are compared, so a case names
// just those that show its point.
struct ArtCase {
  const char* what;
  std::string bytes;
  int width;
  int height;
  std::vector<PlacedCell> cells;
};

// What a cell holds when no glyph was put there. It keeps the default colours even when the cursor
// passes over it with another background set, as the cursor forward case shows.
constexpr Cell kUnwritten{' ', 7};

// Colours are PC attribute numbers, where red and blue trade places against ANSI: 31 is 4, 34 is
// 1, 33 is 6. Bold adds 8 to the foreground, so 1;31 is 12 and 1;30 is 8.
Cell Glyph(char ch, int foreground = 7, int background = 0, bool blink = false) {
  return Cell{static_cast<std::uint8_t>(ch), MakeAttribute(foreground, background, blink)};
}

// In the cursor case X goes to column 3 of row 2 and leaves the cursor at column 4. Up 1 and back
// 2 put Y at column 2 of row 1, down 1 puts Z over the X, and home puts W at the top left. The
// wrap cases together show that a full row wraps only when another glyph follows: five letters at
// width 5 stay one row, at width 4 they make two.
TEST(AnsiArtReader, PaintsWhatEditorsWrite) {
  // clang-format off
  const ArtCase cases[] = {
      {"plain text, no SAUCE: default width", "AB", 80, 1, {{1, 1, Glyph('A')}, {2, 1, Glyph('B')}, {3, 1, kUnwritten}}},
      {"ANSI colours in PC order", "\x1b[31mR\x1b[34mB\x1b[33mY\x1b[36;42mC", 80, 1,
       {{1, 1, Glyph('R', 4)}, {2, 1, Glyph('B', 1)}, {3, 1, Glyph('Y', 6)}, {4, 1, Glyph('C', 3, 2)}}},
      {"bold is the bright foreground; 22 ends it", "\x1b[1;31mX\x1b[22mY\x1b[1;30mZ", 80, 1,
       {{1, 1, Glyph('X', 12)}, {2, 1, Glyph('Y', 4)}, {3, 1, Glyph('Z', 8)}}},
      {"blink, and 25 ends it", "\x1b[5;37;44mX\x1b[25mY", 80, 1,
       {{1, 1, Glyph('X', 7, 1, true)}, {2, 1, Glyph('Y', 7, 1)}}},
      {"reset, with and without its 0", "\x1b[1;5;33;41mA\x1b[0mB\x1b[1;32mC\x1b[mD", 80, 1,
       {{1, 1, Glyph('A', 14, 4, true)}, {2, 1, Glyph('B')}, {3, 1, Glyph('C', 10)}, {4, 1, Glyph('D')}}},
      {"default foreground and background", "\x1b[32;45mA\x1b[39mB\x1b[49mC", 80, 1,
       {{1, 1, Glyph('A', 2, 5)}, {2, 1, Glyph('B', 7, 5)}, {3, 1, Glyph('C')}}},
      {"cursor forward leaves cells unwritten", "\x1b[44mA\x1b[3CB", 80, 1,
       {{1, 1, Glyph('A', 7, 1)}, {2, 1, kUnwritten}, {4, 1, kUnwritten}, {5, 1, Glyph('B', 7, 1)}}},
      {"cursor forward stops at the last column", Bytes({"\x1b[20CZ", "\x1a", Sauce(10, 0)}), 10, 1,
       {{10, 1, Glyph('Z')}}},
      {"CR LF starts the next row", "AB\r\nC", 80, 2, {{1, 2, Glyph('C')}, {2, 2, kUnwritten}}},
      {"CR alone returns to column 1", "AB\rC", 80, 1, {{1, 1, Glyph('C')}, {2, 1, Glyph('B')}}},
      {"a full row wraps at the SAUCE width", Bytes({"ABCDE", "\x1a", Sauce(4, 0)}), 4, 2,
       {{4, 1, Glyph('D')}, {1, 2, Glyph('E')}}},
      {"SAUCE gives the number of lines", Bytes({"AB", "\x1a", Sauce(4, 3)}), 4, 3, {{1, 3, kUnwritten}}},
      {"SAUCE width 0 means the default", Bytes({"AB", "\x1a", Sauce(0, 0)}), 80, 1, {{2, 1, Glyph('B')}}},
      {"SAUCE without an end-of-file mark", Bytes({"ABCDE", Sauce(5, 1)}), 5, 1, {{5, 1, Glyph('E')}}},
      {"SAUCE with a comment block", Bytes({"ABC", "\x1a", CommentBlock(2), Sauce(3, 1, 2)}), 3, 1,
       {{3, 1, Glyph('C')}}},
      {"the end-of-file mark ends the picture", "AB\x1a" "CD", 80, 1, {{2, 1, Glyph('B')}, {3, 1, kUnwritten}}},
      {"control codes are CP437 glyphs", "\x10\x11\x07", 80, 1,
       {{1, 1, Glyph('\x10')}, {2, 1, Glyph('\x11')}, {3, 1, Glyph('\x07')}}},
      {"cursor position, up and back", "\x1b[2;3HX\x1b[1A\x1b[2DY\x1b[BZ\x1b[HW", 80, 2,
       {{3, 2, Glyph('Z')}, {2, 1, Glyph('Y')}, {1, 1, Glyph('W')}, {4, 2, kUnwritten}}},
      {"terminal mode switches change nothing", "\x1b[?7h\x1b[?33hA", 80, 1, {{1, 1, Glyph('A')}}},
      {"an empty file is an empty picture", "", 80, 0, {}},
  };
  // clang-format on
  for (const ArtCase& c : cases) {
    SCOPED_TRACE(c.what);
    const ArtPicture picture = Parse(c.bytes);
    EXPECT_EQ(picture.width, c.width);
    // Height and cell count are asserted, not just expected, because At below relies on both. A
    // failure here ends the whole test, so later cases do not run.
    ASSERT_EQ(picture.height, c.height);
    ASSERT_EQ(picture.cells.size(), static_cast<std::size_t>(c.width * c.height));
    for (const PlacedCell& placed : c.cells) {
      EXPECT_EQ(picture.At(placed.col, placed.row), placed.cell) << "at (" << placed.col << ", " << placed.row << ")";
    }
  }
}

TEST(AnsiArtReader, DownAfterTheLastRowWritesNothing) {
  // Editors end files with a line end; it must not add a row.
  const ArtPicture picture = Parse("AB\r\n\r\n\x1b[5B");
  // Two line ends and a move down by 5 head for row 8, but without a SAUCE line count the height
  // follows the last row that received a glyph.
  EXPECT_EQ(picture.height, 1);
}

// A damaged input and its error: offset counts bytes from 0 at the start of the file, and fault is
// a piece of the message, not all of it.
struct BrokenCase {
  const char* what;
  std::string bytes;
  std::size_t offset;
  const char* fault;
};

// The position counts from the start of the record, not of the file. The rest of the record stays
// valid, so the changed byte is the only fault.
std::string DamagedSauce(std::size_t at, char value) {
  std::string record = Sauce(80, 1);
  record[at] = value;
  return record;
}

// Each row takes 3 bytes, so the 26th X is at 25 * 3 = 75, the offset the too-tall case expects.
std::string ManyRows(int rows) {
  std::string text;
  for (int row = 0; row < rows; ++row) text += "X\r\n";
  return text;
}

TEST(AnsiArtReader, BrokenFilesNameTheFileTheOffsetAndTheFault) {
  // Errors in a sequence are placed at its escape byte, not at the faulty code: the unsupported 7
  // is reported at 1. Errors in a SAUCE field are placed at that field, so a bad width is at 3 +
  // 96 = 99.
  const std::size_t recordAt = 3;  // after "AB" and the end-of-file mark
  // clang-format off
  const BrokenCase cases[] = {
      {"escape at the end", "AB\x1b", 2, "unterminated escape sequence"},
      {"sequence cut short", "A\x1b[31", 1, "unterminated escape sequence"},
      {"escape without a bracket", "A\x1bXB", 1, "unknown escape sequence"},
      {"control sequence not understood", "AB\x1b[2J", 2, "unknown escape sequence ending in J"},
      {"a byte that cannot be in a sequence", "\x1b[3\x01m", 0, "unknown escape sequence"},
      {"colour code not understood", "A\x1b[0;7m", 1, "unsupported colour code 7"},
      {"number too large", "\x1b[99999C", 0, "number too large"},
      {"SAUCE of another version", Bytes({"AB\x1a", DamagedSauce(6, '1')}), recordAt + 5, "damaged SAUCE record"},
      {"SAUCE cut short", Bytes({"AB\x1a", Sauce(80, 1).substr(0, 100)}), recordAt, "damaged SAUCE record"},
      {"comment lines announced, no block", Bytes({"AB\x1a", Sauce(80, 1, 2)}), recordAt + kCommentsAt,
       "no COMNT block"},
      {"SAUCE for other data", Bytes({"AB\x1a", DamagedSauce(kDataTypeAt, '\x05')}), recordAt + kDataTypeAt,
       "not for character art"},
      {"wider than allowed", Bytes({"AB\x1a", Sauce(161, 1)}), recordAt + 96, "161 columns wide"},
      {"more lines than allowed", Bytes({"AB\x1a", Sauce(80, 26)}), recordAt + 98, "26 lines"},
      {"taller than a screen", ManyRows(26), 75, "taller than 25 rows"},
      {"below the lines SAUCE gives", Bytes({"A\r\nB\x1a", Sauce(80, 1)}), 3, "below the 1 lines"},
  };
  // clang-format on
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      Parse(c.bytes);
      // Reached only when Parse returned normally.
      ADD_FAILURE() << "no error";
    } catch (const AnsiArtError& error) {
      const std::string message = error.what();
      // rfind with position 0 can match only at the start, so the message must begin with the name
      // and offset, as in 'fixture.ans:2: '.
      EXPECT_EQ(message.rfind(std::string(kName) + ":" + std::to_string(c.offset) + ": ", 0), 0u) << message;
      EXPECT_NE(message.find(c.fault), std::string::npos) << message;
    }
  }
}

TEST(AnsiArtReader, AFileThatCannotBeOpenedIsNamed) {
  const std::string path = "/nonexistent/picture.ans";
  try {
    picture_tools::ReadAnsiArt(path);
    ADD_FAILURE() << "no error";
  } catch (const AnsiArtError& error) {
    // With no byte read, the offset is given as 0.
    EXPECT_EQ(std::string(error.what()).rfind(path + ":0: cannot open", 0), 0u) << error.what();
  }
}

}  // namespace
