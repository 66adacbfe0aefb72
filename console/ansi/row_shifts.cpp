#include "row_shifts.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>

#include "glyph_encoding.h"

namespace console::ansi {

namespace {

// CSI, the final byte, and the count's digits where it is not 1.
constexpr int kControlBytes = 3;
constexpr int kDecimal = 10;
// Looks hashed into this many buckets, for a quick test of whether any are shared.
constexpr std::size_t kLookBuckets = 1024;
constexpr std::uint32_t kLookHash = 40503;  // Knuth's multiplier for 16 bits
constexpr int kLookHashShift = 6;

// A shift is weighed only where it spares a quarter of the row's bytes from its first
// changed column or more: a row moved sideways spares nearly all of them, while a new
// row shares a few cells with the old one by chance at every offset.
constexpr int kSparedShare = 4;

// Unknown cells on either side of the shown row, as far as a shift can reach.
constexpr int kPadding = kColumns;

std::size_t At(int zeroBased) { return static_cast<std::size_t>(zeroBased); }

int ControlBytes(int count) {
  int bytes = kControlBytes;
  for (int rest = count; count != 1 && rest > 0; rest /= kDecimal) ++bytes;
  return bytes;
}

// The fewest bytes a cell can go out in: its glyph's bytes in the encoding sent,
// nothing for a blank an erase can take along.
int LeastCellBytes(Cell cell, GlyphEncoding encoding, bool blanksErase) {
  if (IsBlank(cell) && blanksErase) return 0;
  return static_cast<int>(GlyphBytes(cell.character, encoding).size());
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
ShiftSearch FindShifts(const RowLooks& shownLooks, const RowLooks& wanted, const WantedRow& wantedCells,
                       GlyphEncoding encoding, bool blanksErase, std::size_t most) {
  int first = 0;
  while (first < kColumns && shownLooks[At(first)] == wanted[At(first)]) ++first;
  ShiftSearch search;
  if (first == kColumns) return search;
  std::array<Look, kColumns + 2 * kPadding> shown{};
  shown.fill(kUnknownLook);
  std::copy(shownLooks.begin() + first, shownLooks.end(), shown.begin() + kPadding + first);
  // Short, so that a vector holds more of them: no row's bytes come near their limit.
  std::array<std::int16_t, kColumns> weights{};
  // Nothing before the first column that differs moves (it stays unknown above), and
  // nothing there is wanted (its weight is nothing).
  int bytesFromFirst = 0;
  for (int col = first; col < kColumns; ++col) {
    weights[At(col)] = static_cast<std::int16_t>(LeastCellBytes(wantedCells[At(col)], encoding, blanksErase));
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
  if (ControlBytes(1) + bytesFromFirst - matchable >= search.unshiftedLeastBytes ||
      matchable * kSparedShare < bytesFromFirst)
    return search;
  for (int offset = 1; offset < kColumns - first; ++offset) {
    for (const RowShift::Direction direction : {RowShift::Direction::Left, RowShift::Direction::Right}) {
      const Look* source = shown.data() + kPadding + (direction == RowShift::Direction::Left ? offset : -offset);
      std::int16_t spared = 0;
      for (std::size_t col = 0; col < wanted.size(); ++col)
        spared =
            static_cast<std::int16_t>(spared + static_cast<std::int16_t>(source[col] == wanted[col]) * weights[col]);
      const int leastBytes = ControlBytes(offset) + bytesFromFirst - spared;
      if (leastBytes < search.unshiftedLeastBytes && spared * kSparedShare >= bytesFromFirst)
        Keep(search.shifts, ShiftCandidate{RowShift{direction, offset, first + 1}, leastBytes}, most);
    }
  }
  return search;
}

}  // namespace console::ansi
