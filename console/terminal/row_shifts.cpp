#include "row_shifts.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <string>

#include "cp437.h"

namespace console::terminal {

namespace {

// No cell looks like it: character 255 is shown as a space.
constexpr Look kUnknownLook = 0xFFFF;
// CSI, the final byte, and the count's digits where it is not 1.
constexpr int kControlBytes = 3;
constexpr int kDecimal = 10;
// Looks hashed into this many buckets, for a quick test of whether any are shared.
constexpr std::size_t kLookBuckets = 1024;
constexpr std::uint32_t kLookHash = 40503;  // Knuth's multiplier for 16 bits
constexpr int kLookHashShift = 6;

// Unknown cells on either side of the shown row, as far as a shift can reach.
constexpr int kPadding = kColumns;

using Looks = std::array<Look, kColumns>;

std::size_t At(int zeroBased) { return static_cast<std::size_t>(zeroBased); }

int ControlBytes(int count) {
  int bytes = kControlBytes;
  for (int rest = count; count != 1 && rest > 0; rest /= kDecimal) ++bytes;
  return bytes;
}

// The UTF-8 length of each character's glyph.
const std::array<int, 256>& GlyphLengths() {
  static const std::array<int, 256> lengths = [] {
    std::array<int, 256> table{};
    for (std::size_t code = 0; code < table.size(); ++code) {
      std::string glyph;
      AppendUtf8(glyph, Cp437ToUnicode(static_cast<std::uint8_t>(code)));
      table[code] = static_cast<int>(glyph.size());
    }
    return table;
  }();
  return lengths;
}

// The fewest bytes a cell can go out in: its glyph's UTF-8, nothing for a blank an
// erase can take along.
int GlyphBytes(Cell cell, bool blanksErase) {
  if (IsBlank(cell) && blanksErase) return 0;
  return GlyphLengths()[cell.character];
}

std::size_t BucketOf(Look look) { return ((look * kLookHash) >> kLookHashShift) % kLookBuckets; }

void Keep(std::vector<ShiftCandidate>& kept, ShiftCandidate candidate, std::size_t most) {
  const auto place = std::find_if(kept.begin(), kept.end(), [&candidate](const ShiftCandidate& other) {
    return candidate.leastBytes < other.leastBytes;
  });
  kept.insert(place, candidate);
  if (kept.size() > most) kept.pop_back();
}

}  // namespace

// Any shift leaves to write every cell from the first that differs, but for those it
// brings a cell that looks right to. The bytes so spared are summed for each offset
// over the whole row, the shown row padded with unknown cells on both sides, in loops
// of a fixed length that compilers vectorise.
ShiftSearch FindShifts(const RowCells& shownCells, const WantedRow& wantedCells, bool blanksErase, std::size_t most) {
  std::array<Look, kColumns + 2 * kPadding> shown{};
  shown.fill(kUnknownLook);
  Looks wanted{};
  // Short, so that a vector holds more of them: no row's bytes come near their limit.
  std::array<std::int16_t, kColumns> weights{};
  for (int col = 0; col < kColumns; ++col) {
    const std::optional<Cell>& there = shownCells[At(col)];
    shown[At(kPadding + col)] = there ? LookOf(*there) : kUnknownLook;
    wanted[At(col)] = LookOf(wantedCells[At(col)]);
  }
  int first = 0;
  while (first < kColumns && shown[At(kPadding + first)] == wanted[At(first)]) ++first;
  ShiftSearch search;
  if (first == kColumns) return search;
  // Nothing before the first column that differs moves, and nothing there is wanted.
  std::fill(shown.begin() + kPadding, shown.begin() + kPadding + first, kUnknownLook);
  int bytesFromFirst = 0;
  for (int col = first; col < kColumns; ++col) {
    weights[At(col)] = static_cast<std::int16_t>(GlyphBytes(wantedCells[At(col)], blanksErase));
    bytesFromFirst += weights[At(col)];
    if (shown[At(kPadding + col)] != wanted[At(col)]) search.unshiftedLeastBytes += weights[At(col)];
  }
  // No shift spares more than the cells whose looks the shown row has somewhere: a row
  // unlike the one shown needs no search.
  std::bitset<kLookBuckets> present;
  for (int col = first; col < kColumns; ++col) present.set(BucketOf(shown[At(kPadding + col)]));
  int matchable = 0;
  for (int col = first; col < kColumns; ++col)
    matchable += present.test(BucketOf(wanted[At(col)])) ? weights[At(col)] : 0;
  if (ControlBytes(1) + bytesFromFirst - matchable >= search.unshiftedLeastBytes) return search;
  for (int offset = 1; offset < kColumns - first; ++offset) {
    for (const RowShift::Direction direction : {RowShift::Direction::Left, RowShift::Direction::Right}) {
      const Look* source = shown.data() + kPadding + (direction == RowShift::Direction::Left ? offset : -offset);
      std::int16_t spared = 0;
      for (std::size_t col = 0; col < wanted.size(); ++col)
        spared =
            static_cast<std::int16_t>(spared + static_cast<std::int16_t>(source[col] == wanted[col]) * weights[col]);
      const int leastBytes = ControlBytes(offset) + bytesFromFirst - spared;
      if (leastBytes < search.unshiftedLeastBytes)
        Keep(search.shifts, ShiftCandidate{RowShift{direction, offset, first + 1}, leastBytes}, most);
    }
  }
  return search;
}

}  // namespace console::terminal
