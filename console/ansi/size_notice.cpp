#include "size_notice.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "control_sequences.h"
#include "screen.h"

namespace console::ansi {

namespace {

constexpr TerminalSize kPageSize{kColumns, kRows};

std::string SizeText(TerminalSize size) { return std::to_string(size.columns) + " x " + std::to_string(size.rows); }

// What is wrong, then what to do about it: the window made larger, or xterm's resize
// run in the shell once the program is left (it drops every key but the break key).
std::vector<std::string> NoticeLines(TerminalSize size) {
  return {"Terminal too small: " + SizeText(size) + ", needs " + SizeText(kPageSize),
          "Enlarge the window to at least " + SizeText(kPageSize) + ",",
          "or leave with Ctrl-\\ and run  resize -s " + std::to_string(kRows) + " " + std::to_string(kColumns),
          "where xterm's tools are installed."};
}

// A line wider than the terminal goes on at word breaks; a word wider than it is cut.
std::vector<std::string> Wrapped(const std::vector<std::string>& lines, int width) {
  const std::size_t limit = static_cast<std::size_t>(width);
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    if (line.size() <= limit) {
      out.push_back(line);
      continue;
    }
    std::istringstream words(line);
    std::string word;
    std::string current;
    while (words >> word) {
      word.resize(std::min(word.size(), limit));
      if (!current.empty() && current.size() + 1 + word.size() > limit) {
        out.push_back(current);
        current.clear();
      }
      current += (current.empty() ? "" : " ") + word;
    }
    out.push_back(current);
  }
  return out;
}

// The notice's lines as they fit the terminal, and the row the first one goes on.
struct NoticeLayout {
  std::vector<std::string> lines;
  int firstRow = 1;
  int width = 1;
  int height = 1;
};

NoticeLayout LayOut(TerminalSize size) {
  NoticeLayout layout;
  layout.width = std::max(size.columns, 1);
  layout.height = std::max(size.rows, 1);
  layout.lines = Wrapped(NoticeLines(size), layout.width);
  layout.firstRow = std::max(1, (layout.height - static_cast<int>(layout.lines.size())) / 2 + 1);
  return layout;
}

}  // namespace

bool HoldsPage(TerminalSize size) { return size.columns >= kColumns && size.rows >= kRows; }

std::string SizeNotice(TerminalSize size) {
  const NoticeLayout layout = LayOut(size);
  std::string out(sequences::kResetColours);
  out += sequences::kCursorHome;
  out += sequences::kEraseScreen;
  for (std::size_t at = 0; at < layout.lines.size(); ++at) {
    const int row = layout.firstRow + static_cast<int>(at);
    if (row > layout.height) break;
    const int col = std::max(1, (layout.width - static_cast<int>(layout.lines[at].size())) / 2 + 1);
    out += sequences::CursorPosition(col, row) + layout.lines[at];
  }
  return out;
}

int SizeNoticeLastRow(TerminalSize size) {
  const NoticeLayout layout = LayOut(size);
  return std::min(layout.height, layout.firstRow + static_cast<int>(layout.lines.size()) - 1);
}

}  // namespace console::ansi
