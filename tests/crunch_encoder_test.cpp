// The crunch encoder: every picture it is given decodes back to exactly its cells over
// a cleared screen, in a compact stream.
#include "crunch_encoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ansi_art.h"
#include "crunched_image.h"

namespace {

using console::Cell;
using console::MakeAttribute;
using picture_tools::EncodeCrunchedImage;

// Encodes pictures, decodes the streams with DrawCrunchedImage and compares the resulting screen
// cell by cell. Shipped art files, seeded random pictures and hand-built cases all pass through
// ExpectRoundTrip, and the hand-built ones also fix the exact stream length. Pictures are flat
// vectors of 80-cell rows, top row first. This cell is both the encoder's second argument and the
// fill of the screen before decoding; the two must agree, because cells equal to it can be left
// out of the stream.
constexpr Cell kCleared{' ', 7};
constexpr std::size_t kRowCells = console::kColumns;

// Every crunched picture the programs ship; a new one joins by its art file.
const char* const kShippedPictures[] = {
    "appgen/art/kind_menu.ans",          "appgen/art/forms/ansi_form.ans",  "appgen/art/forms/vga_form.ans",
    "appgen/art/forms/rip_form.ans",     "appgen/art/forms/coder_form.ans", "appgen/art/forms/mod_form.ans",
    "appgen/art/forms/courier_form.ans", "appgen/art/forms/dist_form.ans",
};

std::vector<Cell> BlankRows(int rows, Cell cell = kCleared) {
  return std::vector<Cell>(static_cast<std::size_t>(rows) * kRowCells, cell);
}

// Column and row count from 1, so (1, 3) is index 160. Nothing is bounds-checked: the vector must
// already hold that row.
void Put(std::vector<Cell>& cells, int col, int row, Cell cell) {
  cells[static_cast<std::size_t>((row - 1) * console::kColumns + (col - 1))] = cell;
}

// Decodes over a cleared screen and compares every one of its 25 rows: rows the
// picture does not have must stay cleared.
void ExpectRoundTrip(const std::vector<Cell>& cells, const std::string& name) {
  const std::vector<std::uint8_t> stream = EncodeCrunchedImage(cells, kCleared);
  // The decoder takes its length as 16 bits, so a longer stream would be cut by the cast below. A
  // failure here returns from this helper only, not from the calling test.
  ASSERT_LE(stream.size(), 65535u) << name;
  console::ScreenImage screen{};
  for (int at = 0; at < console::kCellCount; ++at) {
    // The zeroed screen is not a cleared one, since kCleared has attribute 7, so each cell is
    // filled first. Index 80 becomes column 1, row 2.
    console::PutCell(screen, at % console::kColumns + 1, at / console::kColumns + 1, kCleared);
  }
  console::DrawCrunchedImage(stream.data(), screen, static_cast<std::uint16_t>(stream.size()));
  int mismatches = 0;
  // Stops after five differing cells, so that one shifted picture does not flood the log.
  for (int at = 0; at < console::kCellCount && mismatches < 5; ++at) {
    const int col = at % console::kColumns + 1;
    const int row = at / console::kColumns + 1;
    const Cell want = static_cast<std::size_t>(at) < cells.size() ? cells[static_cast<std::size_t>(at)] : kCleared;
    const Cell got = console::CellAt(screen, col, row);
    if (got == want) continue;
    ++mismatches;
    ADD_FAILURE() << name << ": cell (" << col << ", " << row << ") decodes to " << int(got.character) << "/"
                  << int(got.attribute) << ", the picture has " << int(want.character) << "/" << int(want.attribute);
  }
}

TEST(CrunchEncoder, ShippedPicturesRoundTrip) {
  for (const char* picture : kShippedPictures) {
    const picture_tools::ArtPicture art = picture_tools::ReadAnsiArt(std::string(SOURCE_DIR) + "/" + picture);
    // The flat cells are read as 80-column rows, so another width would shift every row after the
    // first. A wrong width ends the whole test.
    ASSERT_EQ(art.width, console::kColumns) << picture;
    ExpectRoundTrip(art.cells, picture);
  }
}

// Pictures made to stress the encoder: characters 0 to 31, every colour and blink,
// runs longer than a row and than one run code, rows that end in or equal the cleared cell.
class RandomPicture {
 public:
  // The seed settles every later Pick, so a failing seed can be run again. Adding, removing or
  // reordering Pick calls changes the picture each seed gives.
  explicit RandomPicture(unsigned seed) : random_(seed) {}

  std::vector<Cell> Make() {
    // Zero rows is a possible draw; the picture is then empty and the steps below do nothing.
    std::vector<Cell> cells = BlankRows(Pick(0, console::kRows));
    const std::vector<Cell> palette = Palette();
    for (std::size_t at = 0; at < cells.size();) {
      const Cell cell = palette[static_cast<std::size_t>(Pick(0, static_cast<int>(palette.size()) - 1))];
      // One run in four is up to 400 cells long, which is five rows and more than the 256 cells
      // one run code can draw; the others are 1 to 4 cells.
      const std::size_t length = static_cast<std::size_t>(Pick(0, 3) == 0 ? Pick(1, 400) : Pick(1, 4));
      // The inner loop advances the outer index, and since the length is at least 1 the outer loop
      // always moves on. A run that would pass the end of the picture is clipped.
      for (std::size_t end = std::min(cells.size(), at + length); at < end; ++at) cells[at] = cell;
    }
    ClearSomeRowEnds(cells);
    return cells;
  }

 private:
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  std::vector<Cell> Palette() {
    // Three spaces are in every palette: the cleared cell, one with attribute 0, and one that
    // differs from the cleared cell only in blink, which must not be skipped as cleared.
    std::vector<Cell> palette{kCleared, Cell{' ', 0}, Cell{' ', MakeAttribute(7, 0, true)}};
    const int extra = Pick(1, 40);
    for (int i = 0; i < extra; ++i) {
      const int character = Pick(0, 3) == 0 ? Pick(0, 31) : Pick(0, 255);
      palette.push_back(Cell{static_cast<std::uint8_t>(character), static_cast<console::Attribute>(Pick(0, 255))});
    }
    return palette;
  }

  // Clears the end of about one row in three. The offset runs from 0, which clears the whole row,
  // to 80, which gives an empty range and clears nothing.
  void ClearSomeRowEnds(std::vector<Cell>& cells) {
    for (std::size_t rowStart = 0; rowStart < cells.size(); rowStart += kRowCells) {
      if (Pick(0, 2) != 0) continue;
      const std::size_t from = rowStart + static_cast<std::size_t>(Pick(0, console::kColumns));
      std::fill(cells.begin() + static_cast<std::ptrdiff_t>(from),
                cells.begin() + static_cast<std::ptrdiff_t>(rowStart + kRowCells), kCleared);
    }
  }

  std::mt19937 random_;
};

TEST(CrunchEncoder, GeneratedPicturesRoundTrip) {
  constexpr unsigned kPictures = 400;
  for (unsigned seed = 1; seed <= kPictures; ++seed) {
    ExpectRoundTrip(RandomPicture(seed).Make(), "random picture " + std::to_string(seed));
    // Mismatches are non-fatal, so without this check the remaining seeds would still run after a
    // bad picture.
    if (HasFailure()) break;
  }
}

// Pictures whose shortest stream is known, to catch a stream that is right but wasteful.
struct LengthCase {
  std::string name;
  std::vector<Cell> cells;
  std::size_t length;
};

std::vector<LengthCase> LengthCases() {
  std::vector<LengthCase> cases;
  cases.push_back({"a cleared screen needs nothing", BlankRows(25), 0});
  cases.push_back({"no rows need nothing", {}, 0});
  {
    std::vector<Cell> cells = BlankRows(25);
    // Two new rows reach row 3, then foreground 7 is needed because a stream starts black on
    // black, then the A: 4 bytes.
    Put(cells, 1, 3, Cell{'A', 7});
    cases.push_back({"two new rows, a foreground, a character", cells, 4});
  }
  {
    std::vector<Cell> cells = BlankRows(2);
    // Foreground 8, then run code, count 79 and character 196: 4 bytes. The cleared second row
    // adds nothing.
    for (int col = 1; col <= 80; ++col) Put(cells, col, 1, Cell{196, 8});
    cases.push_back({"a row of one character is one run", cells, 4});
  }
  {
    // One background code, then a space run with count 239 for all 240 cells: 3 bytes.
    std::vector<Cell> cells = BlankRows(3, Cell{' ', MakeAttribute(0, 1)});
    cases.push_back({"a run of spaces crosses row ends", cells, 3});
  }
  {
    std::vector<Cell> cells = BlankRows(1);
    // A bare byte 7 would be read as a colour code, so this cell needs a three-byte run with count
    // 0. With foreground 7, the blink toggle and the x that makes 6.
    Put(cells, 1, 1, Cell{7, MakeAttribute(7, 0, true)});
    Put(cells, 2, 1, Cell{'x', MakeAttribute(7, 0, true)});
    cases.push_back({"characters below 32 go in a run, blink is one toggle", cells, 6});
  }
  {
    std::vector<Cell> cells = BlankRows(1);
    const console::Attribute colours[] = {MakeAttribute(10, 0), MakeAttribute(10, 2), MakeAttribute(15, 2),
                                          MakeAttribute(15, 2), MakeAttribute(2, 0)};
    for (int col = 1; col <= 5; ++col) Put(cells, col, 1, Cell{'a', colours[col - 1]});
    // 10 a, 18 a, 15 a a, 2 16 a
    cases.push_back({"colour codes only where the colour changes", cells, 10});
  }
  {
    std::vector<Cell> cells = BlankRows(2, Cell{'#', 7});
    for (int col = 60; col <= 80; ++col) Put(cells, col, 1, kCleared);
    // The sum follows the stream: foreground 7, a run of 59, a new row, a run of 80. Drawing the
    // 21 cleared cells as a space run would take 2 bytes where the new row takes 1.
    cases.push_back({"a new row skips a cleared row end", cells, 1 + 3 + 1 + 3});
  }
  return cases;
}

TEST(CrunchEncoder, StreamsAreAsShortAsTheFormatAllows) {
  for (const LengthCase& c : LengthCases()) {
    EXPECT_EQ(EncodeCrunchedImage(c.cells, kCleared).size(), c.length) << c.name;
    ExpectRoundTrip(c.cells, c.name);
  }
}

TEST(CrunchEncoder, RefusesCellsThatAreNotWholeScreenRows) {
  // 79 and 81 are not whole rows; 26 * 80 is, but it is one row more than the screen has.
  for (const std::size_t count : {std::size_t{79}, std::size_t{81}, std::size_t{26 * 80}}) {
    EXPECT_THROW(EncodeCrunchedImage(std::vector<Cell>(count, kCleared), kCleared), std::invalid_argument) << count;
  }
}

}  // namespace
