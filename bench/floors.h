// The floors the measured byte counts are set beside, worked out from the recorded
// frames alone with a simple model of what terminal output costs (16 palette colours,
// as the benchmark's terminal and SyncTERM get): each cell that changes sent as its
// UTF-8 glyph or its CP437 byte, colours changed as SGR deltas (a blank keeps the
// foreground in force), the cursor
// moved the cheapest way the terminal allows, in reading order. The rewrite floor stops there. The
// shift-and-erase floor may also shift a row (DCH or ICH from its first changed column,
// any count) and, where the terminal erases in the colours set, erase a blank run (ECH,
// or EL to the row's end) and the first picture's whole screen (ED), and where the
// terminal repeats glyphs, send a run of one cell as REP. The model is
// optimistic: the cursor counts as known after the last column, the cells skipped on a
// row as sendable again in any colours, and an erase leaves the cursor after the run.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "frame_file.h"

namespace bench {

// What the terminal the floors are worked out for takes.
struct FloorModel {
  bool erases = true;         // ECH, EL and ED fill with the colours set (bce)
  bool cp437Glyphs = false;   // one byte a glyph, not its UTF-8
  bool repeats = false;       // REP: a run of one cell as its glyph and CSI n b
  bool bareLineFeeds = true;  // a line feed arrives as sent (a BBS may send it on as CR LF)
};

struct FloorBytes {
  std::size_t rewrite = 0;
  std::size_t shiftAndErase = 0;
};

// The frames of one run, one after the other, from a screen nothing is known of.
class Floors {
 public:
  explicit Floors(FloorModel model) : model_(model) {}
  FloorBytes Next(const Frame& frame);

  struct Pen {
    int foreground = -1;
    int background = -1;
    bool blink = false;
    friend bool operator==(const Pen&, const Pen&) = default;
  };
  struct Cursor {
    int col = 0;  // 0: not known
    int row = 0;
  };
  using Row = std::vector<std::optional<FrameCell>>;  // empty where not known
  // What one model knows of the terminal.
  struct Terminal {
    std::vector<Row> rows;
    std::optional<Pen> pen;
    Cursor cursor;
  };

 private:
  std::size_t Draw(Terminal& terminal, const Frame& frame, bool shiftsAndErases) const;
  std::size_t DrawRows(Terminal& terminal, const Frame& frame, bool shiftsAndErases) const;
  void BestRow(Terminal& terminal, const Frame& frame, int row, std::size_t& bytes) const;

  FloorModel model_;
  Terminal rewriting_;
  Terminal shiftingAndErasing_;
};

}  // namespace bench
