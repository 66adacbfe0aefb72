// The crunched picture decoder: streams in, cells out, over a screen of marker cells
// so that every cell a stream leaves alone shows.
#include "crunched_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using console::Attribute;
using console::Cell;
using console::MakeAttribute;
using console::ScreenImage;

// Feeds hand-written streams to DrawCrunchedImage and compares the whole screen with one painted
// from a list of expected cells. Both screens start from MarkedScreen, so a cell drawn by mistake
// differs from the marker just as a missing one does. Decode hands over the bytes, Expected paints
// the Drawn entries and ExpectScreen reports differences. The marker works only while no case
// expects a '.' with this attribute.
constexpr Cell kMarker{'.', 0x5A};
constexpr std::uint8_t kSpaceRun = 25;
// Two operands follow, the count and then the character, and count + 1 cells are drawn. The space
// run takes only the count.
constexpr std::uint8_t kCharRun = 26;
constexpr std::uint8_t kNewRow = 24;
constexpr std::uint8_t kBlink = 27;

// `count` cells of one character and attribute from (col, row) on, running on linearly.
struct Drawn {
  int col, row, count;
  std::uint8_t character;
  Attribute attribute;
};

struct DecodeCase {
  std::string name;
  std::vector<std::uint8_t> stream;
  std::vector<Drawn> drawn;
  // The case with 3 here shows the decoder 7, 'A', 'B' and hides the rest of its stream.
  int length = -1;  // bytes passed to the decoder; the whole stream when negative
};

// The decoder starts on row 1, so 24 of these bring it to row 25.
std::vector<std::uint8_t> NewRows(int count) {
  return std::vector<std::uint8_t>(static_cast<std::size_t>(count), kNewRow);
}

std::vector<std::uint8_t> Join(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> joined;
  for (const auto& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

ScreenImage MarkedScreen() {
  ScreenImage screen{};
  for (int row = 1; row <= console::kRows; ++row) {
    for (int col = 1; col <= console::kColumns; ++col) console::PutCell(screen, col, row, kMarker);
  }
  return screen;
}

// Entries are painted in order, so a later one covers an earlier one: 85 cells of x from (1, 1)
// spill into row 2, and a B at (1, 2) then replaces the first spilled cell.
ScreenImage Expected(const std::vector<Drawn>& drawn) {
  ScreenImage screen = MarkedScreen();
  for (const Drawn& d : drawn) {
    for (int i = 0; i < d.count; ++i) {
      // Both coordinates count from 1: (17, 4) is 3 * 80 + 16 = 256, the cell just after a run of
      // 256 from the top left.
      const int index = (d.row - 1) * console::kColumns + (d.col - 1) + i;
      if (index < console::kCellCount) {
        console::PutCell(screen, index % console::kColumns + 1, index / console::kColumns + 1,
                         Cell{d.character, d.attribute});
      }
    }
  }
  return screen;
}

// The decoder gets a buffer of exactly `length` bytes, so a read past it is a sanitizer fault.
void Decode(const std::vector<std::uint8_t>& stream, int length, ScreenImage& screen) {
  // A length that is not negative must not exceed the stream's size, or the copy below would read
  // past its end. It must also fit in 16 bits for the decoder.
  const std::size_t used = length < 0 ? stream.size() : static_cast<std::size_t>(length);
  const std::vector<std::uint8_t> exact(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(used));
  console::DrawCrunchedImage(exact.data(), screen, static_cast<std::uint16_t>(used));
}

void ExpectScreen(const ScreenImage& actual, const ScreenImage& expected, const std::string& name) {
  int mismatches = 0;
  for (int row = 1; row <= console::kRows; ++row) {
    for (int col = 1; col <= console::kColumns; ++col) {
      const Cell got = console::CellAt(actual, col, row);
      const Cell want = console::CellAt(expected, col, row);
      // The order matters: the counter goes up only for a differing cell. From the sixth on,
      // differences are counted but not reported.
      if (got == want || ++mismatches > 5) continue;
      ADD_FAILURE() << name << ": cell (" << col << ", " << row << ") is " << int(got.character) << "/"
                    << int(got.attribute) << ", expected " << int(want.character) << "/" << int(want.attribute);
    }
  }
}

// In the streams this is 14 and then 17: codes 0 to 15 set the foreground, and 16 to 23 set
// background 0 to 7.
const Attribute kYellowOnBlue = MakeAttribute(14, 1);

// Runs wrap at column 80, but a new row counts from the row start, not from where drawing stopped.
// In the spilling case two runs draw 512 cells and end in row 7, yet the new row goes to row 2. At
// the bottom, 24 new rows reach row 25, count 77 draws 78 spaces, and of the 10 z cells only
// columns 79 and 80 fit; the q is dropped too. A run with a missing operand draws nothing, not
// even a part.
std::vector<DecodeCase> DecodeCases() {
  return {
      {"worked example",
       {14, 17, 65, kCharRun, 2, 196, kNewRow, 66},
       {{1, 1, 1, 'A', kYellowOnBlue}, {2, 1, 3, 196, kYellowOnBlue}, {1, 2, 1, 'B', kYellowOnBlue}}},
      {"empty stream", {}, {}},
      {"colour codes and new rows only", {14, 17, kBlink, kNewRow, 3, kNewRow, 28}, {}},
      {"attribute starts at black on black", {'A', 'B'}, {{1, 1, 1, 'A', 0}, {2, 1, 1, 'B', 0}}},
      {"count 0 draws one cell",
       {7, kSpaceRun, 0, 'x', kCharRun, 0, 'y'},
       {{1, 1, 1, ' ', 7}, {2, 1, 1, 'x', 7}, {3, 1, 1, 'y', 7}}},
      {"count 255 draws 256 cells",
       {9, kSpaceRun, 255, kCharRun, 255, 'z'},
       {{1, 1, 256, ' ', 9}, {17, 4, 256, 'z', 9}}},
      {"run operands are never codes",
       {7, kCharRun, 1, 7, kCharRun, 0, kNewRow, kCharRun, 0, kSpaceRun},
       {{1, 1, 2, 7, 7}, {3, 1, 1, kNewRow, 7}, {4, 1, 1, kSpaceRun, 7}}},
      {"foreground keeps background and blink",
       {kBlink, 20, 3, 'a', 12, 'b'},
       {{1, 1, 1, 'a', MakeAttribute(3, 4, true)}, {2, 1, 1, 'b', MakeAttribute(12, 4, true)}}},
      {"background keeps foreground and blink",
       {kBlink, 13, 17, 'a', 23, 'b'},
       {{1, 1, 1, 'a', MakeAttribute(13, 1, true)}, {2, 1, 1, 'b', MakeAttribute(13, 7, true)}}},
      {"blink toggles keep both colours",
       {10, 18, kBlink, 'a', kBlink, 'b'},
       {{1, 1, 1, 'a', MakeAttribute(10, 2, true)}, {2, 1, 1, 'b', MakeAttribute(10, 2)}}},
      {"codes 28 to 31 are consumed", {28, 'A', 29, 30, 31, 'B'}, {{1, 1, 1, 'A', 0}, {2, 1, 1, 'B', 0}}},
      {"new row returns to column 1 below the row start",
       {'A', 'B', kNewRow, 'C', kNewRow, kNewRow, 'D'},
       {{1, 1, 1, 'A', 0}, {2, 1, 1, 'B', 0}, {1, 2, 1, 'C', 0}, {1, 4, 1, 'D', 0}}},
      {"a long row spills on and the next new row covers it",
       {7, kCharRun, 84, 'x', kNewRow, 'B'},
       {{1, 1, 85, 'x', 7}, {1, 2, 1, 'B', 7}}},
      {"spilling does not move the row start",
       {kCharRun, 255, 'x', kCharRun, 255, 'y', kNewRow, 'C'},
       {{1, 1, 256, 'x', 0}, {17, 4, 256, 'y', 0}, {1, 2, 1, 'C', 0}}},
      {"a stream cut short leaves the rest as it was",
       {7, 'A', 'B', 'C', kNewRow, 'D'},
       {{1, 1, 1, 'A', 7}, {2, 1, 1, 'B', 7}},
       3},
      {"a run across the end of row 25 is dropped past column 80",
       Join({NewRows(24), {2, kSpaceRun, 77, kCharRun, 9, 'z', 'q'}}),
       {{1, 25, 78, ' ', 2}, {79, 25, 2, 'z', 2}}},
      {"nothing is drawn after the 25th row's new row",
       Join({NewRows(24), {'E', kNewRow, 'F', kCharRun, 200, 'G', kNewRow, 'H'}}),
       {{1, 25, 1, 'E', 0}}},
      {"a space run without its count draws nothing", {7, 'A', kSpaceRun}, {{1, 1, 1, 'A', 7}}},
      {"a character run without its operands draws nothing", {7, 'A', kCharRun}, {{1, 1, 1, 'A', 7}}},
      {"a character run without its character draws nothing", {7, 'A', kCharRun, 5}, {{1, 1, 1, 'A', 7}}},
      {"a run cut off by the length draws nothing", {7, 'A', kCharRun, 5, 'x'}, {{1, 1, 1, 'A', 7}}, 4},
  };
}

TEST(CrunchedImageDecoder, StreamsDrawExactlyTheirCells) {
  for (const DecodeCase& c : DecodeCases()) {
    // A fresh marked screen for each case keeps one case's cells out of the next.
    ScreenImage screen = MarkedScreen();
    Decode(c.stream, c.length, screen);
    ExpectScreen(screen, Expected(c.drawn), c.name);
  }
}

TEST(CrunchedImageDecoder, EveryCallStartsAfresh) {
  ScreenImage screen = MarkedScreen();
  // This stream draws nothing but leaves colours, blink and row 3 behind. If any of that carried
  // over, the A of the second call would not be at (1, 1) with attribute 0.
  Decode({14, 17, kBlink, kNewRow, kNewRow}, -1, screen);
  Decode({'A'}, -1, screen);
  ExpectScreen(screen, Expected({{1, 1, 1, 'A', 0}}), "second call");
}

TEST(CrunchedImageDecoder, ALongStreamFarPastTheScreenEndsQuietly) {
  // Grows to exactly 65535 bytes, the most a 16-bit length can hold. That is 21845 runs of 256
  // cells, about 5.6 million for a screen of 2000, so a 16-bit cell position would wrap if it kept
  // counting.
  std::vector<std::uint8_t> stream;
  while (stream.size() + 3 <= 65535) stream.insert(stream.end(), {kCharRun, 255, 'w'});
  ScreenImage screen = MarkedScreen();
  Decode(stream, -1, screen);
  // With no colour code in the stream, every cell has attribute 0.
  ExpectScreen(screen, Expected({{1, 1, console::kCellCount, 'w', 0}}), "long stream");
}

}  // namespace
