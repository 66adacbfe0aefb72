#include "size_notice.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "control_sequences.h"
#include "screen.h"

namespace console::terminal {

namespace {

constexpr TerminalSize kPageSize{kColumns, kRows};

std::string SizeText(TerminalSize size) { return std::to_string(size.columns) + " x " + std::to_string(size.rows); }

// What is wrong, then what to do about it: the window made larger, or xterm's resize
// run in the shell once the program is left (it holds every key but the break key).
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

}  // namespace

bool HoldsPage(TerminalSize size) { return size.columns >= kColumns && size.rows >= kRows; }

std::string SizeNotice(TerminalSize size) {
  const int width = std::max(size.columns, 1);
  const int height = std::max(size.rows, 1);
  const std::vector<std::string> lines = Wrapped(NoticeLines(size), width);
  std::string out(sequences::kResetColours);
  out += sequences::kCursorHome;
  out += sequences::kEraseScreen;
  const int firstRow = std::max(1, (height - static_cast<int>(lines.size())) / 2 + 1);
  for (std::size_t at = 0; at < lines.size(); ++at) {
    const int row = firstRow + static_cast<int>(at);
    if (row > height) break;
    const int col = std::max(1, (width - static_cast<int>(lines[at].size())) / 2 + 1);
    out += sequences::CursorPosition(col, row) + lines[at];
  }
  return out;
}

}  // namespace console::terminal
