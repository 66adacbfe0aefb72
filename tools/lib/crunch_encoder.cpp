// The shortest stream is found by a search over (cell position, current attribute,
// row-start state). The decoder only moves forward except through code 24, which
// jumps to the row below the row start; so the state records whether the row start
// is the current row (a code 24 skips the rest of it), whether the output position
// has just spilled onto column 1 of the next row (a code 24 catches the row start
// up), or whether the position ran further ahead (code 24 would go back: never used).
#include "crunch_encoder.h"

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>

#include "crunched_image.h"

namespace picture_tools {

namespace {

using console::Attribute;
using console::Cell;
using console::kColumns;

using namespace console::crunch;

constexpr std::uint8_t kSpace = 32;
constexpr std::size_t kLongestStream = std::numeric_limits<std::uint16_t>::max();
constexpr int kInfinite = std::numeric_limits<int>::max();

enum RowState : int { kAligned, kAtNextRowStart, kAhead, kRowStateCount };

struct Step {
  int fromPosition = -1;
  int fromAttribute = 0;
  RowState fromState = kAligned;
  int runLength = 0;  // 0: a code 24
};

struct Node {
  int cost = kInfinite;
  Step step;
};

int AttributeChangeCost(Attribute from, Attribute to) {
  const Attribute differs = static_cast<Attribute>(from ^ to);
  return ((differs & console::kForegroundMask) != 0) + ((differs & console::kBackgroundMask) != 0) +
         ((differs & console::kBlinkBit) != 0);
}

int RunCost(std::uint8_t character, int length) {
  if (character < kFirstCharacterCode) return 3;
  if (length == 1) return 1;
  return character == kSpace ? 2 : 3;
}

class CrunchSearch {
 public:
  CrunchSearch(const std::vector<Cell>& cells, Cell cleared) : cleared_(cleared) {
    target_.assign(console::kCellCount, cleared);
    std::copy(cells.begin(), cells.end(), target_.begin());
    attributes_.push_back(0);
    for (const Cell& cell : target_) {
      if (std::find(attributes_.begin(), attributes_.end(), cell.attribute) == attributes_.end()) {
        attributes_.push_back(cell.attribute);
      }
    }
    FindCleanTails();
    FindRunLengths();
    nodes_.assign(static_cast<std::size_t>(console::kCellCount + 1) * attributes_.size() * kRowStateCount, Node{});
  }

  std::vector<std::uint8_t> Encode() {
    NodeAt(0, 0, kAligned).cost = 0;
    for (int position = 0; position < screenEnd_; ++position) {
      for (int attribute = 0; attribute < AttributeCount(); ++attribute) {
        ExpandFrom(position, attribute, kAtNextRowStart);
        ExpandFrom(position, attribute, kAligned);
        ExpandFrom(position, attribute, kAhead);
      }
    }
    return Emit(BestEnd());
  }

 private:
  int AttributeCount() const { return static_cast<int>(attributes_.size()); }
  static int RowEnd(int position) { return (position / kColumns + 1) * kColumns; }

  Node& NodeAt(int position, int attribute, RowState state) {
    const std::size_t index =
        (static_cast<std::size_t>(position) * attributes_.size() + static_cast<std::size_t>(attribute)) *
            kRowStateCount +
        state;
    return nodes_[index];
  }

  int AttributeIndex(Attribute attribute) const {
    return static_cast<int>(std::find(attributes_.begin(), attributes_.end(), attribute) - attributes_.begin());
  }

  // cleanFrom_[p]: the first position q >= p from which the rest of p's row is cleared.
  void FindCleanTails() {
    cleanFrom_.assign(console::kCellCount, 0);
    for (int rowEnd = kColumns; rowEnd <= console::kCellCount; rowEnd += kColumns) {
      int clean = rowEnd;
      while (clean > rowEnd - kColumns && target_[static_cast<std::size_t>(clean - 1)] == cleared_) --clean;
      for (int position = rowEnd - kColumns; position < rowEnd; ++position) {
        cleanFrom_[static_cast<std::size_t>(position)] = std::max(position, clean);
      }
    }
    screenEnd_ = console::kCellCount;
    while (screenEnd_ > 0 && target_[static_cast<std::size_t>(screenEnd_ - 1)] == cleared_) --screenEnd_;
  }

  // runLength_[p]: how many cells from p equal cell p, at most one run long.
  void FindRunLengths() {
    runLength_.assign(console::kCellCount, 1);
    for (int position = console::kCellCount - 2; position >= 0; --position) {
      const auto at = static_cast<std::size_t>(position);
      if (target_[at] == target_[at + 1]) runLength_[at] = std::min(kLongestRun, runLength_[at + 1] + 1);
    }
  }

  void Relax(int position, int attribute, RowState state, int cost, Step step) {
    Node& node = NodeAt(position, attribute, state);
    if (cost < node.cost) node = Node{cost, step};
  }

  void ExpandFrom(int position, int attribute, RowState state) {
    const Node& node = NodeAt(position, attribute, state);
    if (node.cost == kInfinite) return;
    const int cost = node.cost;
    const Step from{position, attribute, state, 0};
    if (state == kAtNextRowStart) Relax(position, attribute, kAligned, cost + 1, from);
    // clang-format off
    if (state == kAligned && cleanFrom_[static_cast<std::size_t>(position)] == position) {
      Relax(RowEnd(position), attribute, kAligned, cost + 1, from);
    }
    // clang-format on
    for (const int length : UsefulRunLengths(position)) ExpandRun(from, cost, length);
  }

  // Only these run lengths can be part of a shortest stream: a run that stops
  // short of them is followed by more of the same cell and merges with it.
  std::array<int, 5> UsefulRunLengths(int position) const {
    const int longest = runLength_[static_cast<std::size_t>(position)];
    const int wanted[] = {1, longest, RowEnd(position) - position,
                          cleanFrom_[static_cast<std::size_t>(position)] - position, screenEnd_ - position};
    std::array<int, 5> lengths{};
    for (std::size_t i = 0; i < lengths.size(); ++i) lengths[i] = std::clamp(wanted[i], 1, longest);
    return lengths;
  }

  void ExpandRun(const Step& from, int cost, int length) {
    const Cell cell = target_[static_cast<std::size_t>(from.fromPosition)];
    const int attribute = AttributeIndex(cell.attribute);
    const int end = from.fromPosition + length;
    RowState state = kAhead;
    if (from.fromState == kAligned && end < RowEnd(from.fromPosition)) state = kAligned;
    if (from.fromState == kAligned && end == RowEnd(from.fromPosition)) state = kAtNextRowStart;
    const int total = cost +
                      AttributeChangeCost(attributes_[static_cast<std::size_t>(from.fromAttribute)], cell.attribute) +
                      RunCost(cell.character, length);
    Relax(end, attribute, state, total, Step{from.fromPosition, from.fromAttribute, from.fromState, length});
  }

  // Decoding may stop anywhere from the last cell that differs from a cleared screen on.
  std::pair<int, Step> BestEnd() {
    std::pair<int, Step> best{kInfinite, Step{}};
    for (int position = screenEnd_; position <= console::kCellCount; ++position) {
      for (int attribute = 0; attribute < AttributeCount(); ++attribute) {
        for (const RowState state : {kAligned, kAtNextRowStart, kAhead}) {
          const Node& node = NodeAt(position, attribute, state);
          if (node.cost < best.first) best = {node.cost, Step{position, attribute, state, 0}};
        }
      }
    }
    return best;
  }

  std::vector<std::uint8_t> Emit(const std::pair<int, Step>& end) {
    std::vector<Step> path;
    for (Step at = end.second; at.fromPosition != 0 || at.fromAttribute != 0 || at.fromState != kAligned;) {
      const Step step = NodeAt(at.fromPosition, at.fromAttribute, at.fromState).step;
      path.push_back(step);
      at = step;
    }
    std::vector<std::uint8_t> stream;
    for (auto step = path.rbegin(); step != path.rend(); ++step) EmitStep(*step, stream);
    return stream;
  }

  void EmitStep(const Step& step, std::vector<std::uint8_t>& stream) const {
    if (step.runLength == 0) {
      stream.push_back(kNewRowCode);
      return;
    }
    const Cell cell = target_[static_cast<std::size_t>(step.fromPosition)];
    EmitAttributeChange(attributes_[static_cast<std::size_t>(step.fromAttribute)], cell.attribute, stream);
    const auto count = static_cast<std::uint8_t>(step.runLength - 1);
    if (cell.character >= kFirstCharacterCode && step.runLength == 1) {
      stream.push_back(cell.character);
    } else if (cell.character == kSpace) {
      stream.insert(stream.end(), {kSpaceRunCode, count});
    } else {
      stream.insert(stream.end(), {kCharacterRunCode, count, cell.character});
    }
  }

  static void EmitAttributeChange(Attribute from, Attribute to, std::vector<std::uint8_t>& stream) {
    const Attribute differs = static_cast<Attribute>(from ^ to);
    if (differs & console::kForegroundMask) stream.push_back(static_cast<std::uint8_t>(console::ForegroundOf(to)));
    if (differs & console::kBackgroundMask) {
      stream.push_back(static_cast<std::uint8_t>(kFirstBackgroundCode + console::BackgroundOf(to)));
    }
    if (differs & console::kBlinkBit) stream.push_back(kBlinkToggleCode);
  }

  Cell cleared_;
  std::vector<Cell> target_;
  std::vector<Attribute> attributes_;
  std::vector<int> cleanFrom_;
  std::vector<int> runLength_;
  int screenEnd_ = 0;
  std::vector<Node> nodes_;
};

}  // namespace

std::vector<std::uint8_t> EncodeCrunchedImage(const std::vector<Cell>& cells, Cell cleared) {
  if (cells.size() % kColumns != 0 || cells.size() > static_cast<std::size_t>(console::kCellCount)) {
    throw std::invalid_argument("a crunched picture is whole rows of 80 cells, at most 25 of them");
  }
  std::vector<std::uint8_t> stream = CrunchSearch(cells, cleared).Encode();
  // The decoder takes a 16-bit length; a longer stream would be drawn cut short.
  if (stream.size() > kLongestStream) throw std::length_error("crunched picture longer than 65535 bytes");
  return stream;
}

}  // namespace picture_tools
