// The size notice as a terminal shows it: libvterm of the small size is fed the notice
// and read back. Every line is centred, the whole text is there as far as the terminal
// holds it, and it says what to do: a larger window, or xterm's resize.
#include "size_notice.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace console::ansi {
namespace {

// The rows of a terminal of `size` after it was sent `bytes`.
std::vector<std::string> ShownRows(TerminalSize size, const std::string& bytes) {
  std::unique_ptr<VTerm, decltype(&vterm_free)> vt(vterm_new(size.rows, size.columns), &vterm_free);
  vterm_set_utf8(vt.get(), 1);
  VTermScreen* screen = vterm_obtain_screen(vt.get());
  vterm_screen_reset(screen, 1);
  vterm_input_write(vt.get(), bytes.data(), bytes.size());
  std::vector<std::string> rows;
  for (int row = 0; row < size.rows; ++row) {
    std::string text;
    for (int col = 0; col < size.columns; ++col) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen, VTermPos{row, col}, &cell);
      text += cell.chars[0] == 0 ? ' ' : static_cast<char>(cell.chars[0]);
    }
    rows.push_back(text);
  }
  return rows;
}

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The words of the shown lines, one space apart.
std::string Words(const std::vector<std::string>& rows) {
  std::string all;
  for (const std::string& row : rows) all += row + " ";
  std::istringstream words(all);
  std::string word;
  std::string joined;
  while (words >> word) joined += (joined.empty() ? "" : " ") + word;
  return joined;
}

const std::string kAdvice = "Enlarge the window to at least 80 x 25, or leave with Ctrl-\\ and run resize -s 25 80";

struct ShownSize {
  const char* name;
  TerminalSize size;
};

class SizeNoticeShown : public testing::TestWithParam<ShownSize> {};

TEST_P(SizeNoticeShown, EveryLineCentredAndTheWholeTextThere) {
  const TerminalSize size = GetParam().size;
  const std::vector<std::string> rows = ShownRows(size, SizeNotice(size));
  for (const std::string& row : rows) {
    if (Trimmed(row).empty()) continue;
    const int left = static_cast<int>(row.find_first_not_of(' '));
    const int right = static_cast<int>(row.size() - 1 - row.find_last_not_of(' '));
    EXPECT_LE(right - left, 1) << "[" << row << "]";
    EXPECT_GE(right - left, 0) << "[" << row << "]";
  }
  const std::string words = Words(rows);
  const std::string sizes = std::to_string(size.columns) + " x " + std::to_string(size.rows) + ", needs 80 x 25";
  EXPECT_EQ(words, "Terminal too small: " + sizes + " " + kAdvice + " where xterm's tools are installed.");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Sizes, SizeNoticeShown, testing::Values(
    ShownSize{"XtermDefault",  {80, 24}},
    ShownSize{"OneColumnShort", {79, 25}},
    ShownSize{"Narrow",        {40, 12}},
    ShownSize{"VeryNarrow",    {24, 20}}),
    [](const testing::TestParamInfo<ShownSize>& test) { return std::string(test.param.name); });
// clang-format on

TEST(SizeNotice, ATinyTerminalShowsTheStartOfIt) {
  const std::vector<std::string> rows = ShownRows({10, 2}, SizeNotice({10, 2}));
  EXPECT_EQ(Trimmed(rows[0]), "Terminal");
  EXPECT_EQ(Trimmed(rows[1]), "too small:");
  EXPECT_EQ(Words(ShownRows({1, 1}, SizeNotice({1, 1}))), "T");
}

TEST(SizeNotice, ClearsWhatWasThereInThePlainColours) {
  const std::vector<std::string> rows = ShownRows({60, 20}, "\x1b[44m" + std::string(1200, 'X') + SizeNotice({60, 20}));
  for (const std::string& row : rows) EXPECT_EQ(row.find('X'), std::string::npos) << row;
}

TEST(SizeNotice, PageNeedsEightyByTwentyFive) {
  EXPECT_TRUE(HoldsPage({80, 25}));
  EXPECT_TRUE(HoldsPage({200, 60}));
  EXPECT_FALSE(HoldsPage({79, 25}));
  EXPECT_FALSE(HoldsPage({80, 24}));
}

}  // namespace
}  // namespace console::ansi
