/*
 * Checks one host against what is expected of each of them, working it only through its driver. A
 * test starts a scenario and waits until the screen or the program's end proves that the work is
 * done; only then does it read the speaker, the files or the exit code, because the program runs
 * at its own pace. The expected values come from the tables here and from constants and content
 * that the scenarios use too. A scenario that waits for a key at its end is released with Enter,
 * so that its exit code can be checked as well.
 */
#include "host_conformance.h"

#include <cmath>
#include <map>
#include <string_view>
#include <vector>

#include "io_error_numbers.h"
#include "pc_timer.h"
#include "scenarios.h"

namespace conformance {

namespace {

using console::KeyName;
using console::ScreenImage;

constexpr double kTimerClockHz = console::kPcTimerClockHz;  // a tone is the clock over a whole divisor
constexpr double kPitchTolerance = 0.01;
constexpr int kDifferencesShown = 8;
constexpr std::uint8_t kBlank = ' ';
constexpr std::uint8_t kBlankLikeZero = 0;
constexpr std::uint8_t kBlankLike255 = 255;
constexpr int kBreakExitCode = 255;
constexpr std::string_view kBreakEcho = "^C";
constexpr std::string_view kReport = "Runtime error 101 at 0001:00A7.\r\n";

// The divisor is rounded down. With the PC's clock of about 1193182 Hz, 440 Hz gives 2711.8, cut
// to 2711, and so a tone of about 440.13 Hz. A pitch above the clock would make the divisor 0.
double PcPitch(double hz) { return kTimerClockHz / std::floor(kTimerClockHz / hz); }

// What anyone can see of a page: codes 0 and 255 look like a space, and a space shows
// only its background.
ScreenImage Visible(const ScreenImage& page) {
  // Cells that show a glyph keep their code and attribute. A comparison puts both pages through
  // this, or a host that draws code 0 as a space would fail for a difference nobody can see.
  ScreenImage visible = page;
  for (int row = 1; row <= console::kRows; ++row) {
    for (int col = 1; col <= console::kColumns; ++col) {
      const console::Cell cell = console::CellAt(page, col, row);
      if (cell.character != kBlank && cell.character != kBlankLikeZero && cell.character != kBlankLike255) continue;
      const int background = console::BackgroundOf(cell.attribute);
      console::PutCell(visible, col, row, {kBlank, console::MakeAttribute(0, background)});
    }
  }
  return visible;
}

std::string Hex(int value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[(value >> 4) & 15], kDigits[value & 15]};
}

// The first cells that differ, as (column, row): code/attribute shown, then expected.
std::string PageDifference(const ScreenImage& shown, const ScreenImage& expected) {
  std::string difference;
  int count = 0;
  for (int row = 1; row <= console::kRows; ++row) {
    for (int col = 1; col <= console::kColumns; ++col) {
      const console::Cell is = console::CellAt(shown, col, row);
      const console::Cell want = console::CellAt(expected, col, row);
      if (is == want) continue;
      // Counts past the limit as well, because the last line gives the total: with 30 differing
      // cells, eight are listed and then comes "30 cells differ".
      if (++count <= kDifferencesShown) {
        difference += "(" + std::to_string(col) + ", " + std::to_string(row) + "): " + Hex(is.character) + "/" +
                      Hex(is.attribute) + " instead of " + Hex(want.character) + "/" + Hex(want.attribute) + "\n";
      }
    }
  }
  if (count > kDifferencesShown) difference += std::to_string(count) + " cells differ\n";
  return difference;
}

// The characters of rows 1 to `rows` one after the other, trailing spaces removed.
std::string TextOf(const ScreenImage& page, int rows = 1) {
  // Rows are joined with nothing between them, so text that wraps at the right edge reads as one
  // string, while a short row keeps its spaces up to the next row.
  std::string text;
  for (int row = 1; row <= rows; ++row)
    for (int col = 1; col <= console::kColumns; ++col)
      text.push_back(static_cast<char>(console::CellAt(page, col, row).character));
  // On a blank page nothing is found, and npos + 1 wraps round to 0, so the whole string is
  // erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string ShownText(HostDriver& driver, int rows = 1) { return TextOf(driver.Shown().page, rows); }

// The whole text has to match. Trailing spaces are already gone, so a text that ends in one never
// matches: the key log's "97 " is asked for as "97".
bool Shows(HostDriver& driver, std::string_view text, int rows = 1) { return ShownText(driver, rows) == text; }

// Waits before it asks, since there is no ending to read while the program runs. A program killed
// by a signal reports -1, which fails unless -1 is asked for.
testing::AssertionResult EndedWith(HostDriver& driver, int exitCode) {
  if (!driver.WaitForEnd()) return testing::AssertionFailure() << "the program did not end";
  const std::optional<Ending> ending = driver.Ended();
  if (!ending) return testing::AssertionFailure() << "the host reports no end";
  if (ending->exitCode != exitCode) return testing::AssertionFailure() << "exit code " << ending->exitCode;
  return testing::AssertionSuccess();
}

// A plain key is one code; an extended key is two, a 0 and then its own code, which take two
// ReadKey calls: Up is "0 72".
struct KeyCase {
  const char* what;
  Key key;
  const char* codes;  // as ReadKey returns them, PC BIOS codes
};

// clang-format off
const KeyCase kKeyCases[] = {
    {"a letter", Character('a'), "97"},
    {"a capital", Character('H'), "72"},
    {"the space", Character(' '), "32"},
    {"a digit", Character('7'), "55"},
    {"Enter", Named(KeyName::Enter), "13"},
    {"Backspace", Named(KeyName::Backspace), "8"},
    {"Tab", Named(KeyName::Tab), "9"},
    {"Esc", Named(KeyName::Escape), "27"},
    {"Up", Named(KeyName::Up), "0 72"},
    {"Down", Named(KeyName::Down), "0 80"},
    {"Left", Named(KeyName::Left), "0 75"},
    {"Right", Named(KeyName::Right), "0 77"},
    {"Home", Named(KeyName::Home), "0 71"},
    {"End", Named(KeyName::End), "0 79"},
    {"Page Up", Named(KeyName::PageUp), "0 73"},
    {"Page Down", Named(KeyName::PageDown), "0 81"},
    {"Insert", Named(KeyName::Insert), "0 82"},
    {"Delete", Named(KeyName::Delete), "0 83"},
    {"F1", Named(KeyName::F1), "0 59"},
    {"F10", Named(KeyName::F10), "0 68"},
    {"Ctrl-S", Character('s', console::kCtrl), "19"},
    {"Ctrl-C, an ordinary key", Character('c', console::kCtrl), "3"},
    {"Alt-S", Character('s', console::kAlt), "0 31"},
    // What the hosts' own key tables turn into PC codes: a terminal's sequences and
    // control bytes, the window's and the page's key places.
    {"F11", Named(KeyName::F11), "0 133"},
    {"F12", Named(KeyName::F12), "0 134"},
    {"Shift-F1", Named(KeyName::F1, console::kShift), "0 84"},
    {"Ctrl-F1", Named(KeyName::F1, console::kCtrl), "0 94"},
    {"Alt-F1", Named(KeyName::F1, console::kAlt), "0 104"},
    {"Ctrl-Up", Named(KeyName::Up, console::kCtrl), "0 141"},
    {"Alt-Left", Named(KeyName::Left, console::kAlt), "0 155"},
    {"Ctrl-Home", Named(KeyName::Home, console::kCtrl), "0 119"},
    {"Shift-Tab", Named(KeyName::Tab, console::kShift), "0 15"},
    {"Alt-Backspace", Named(KeyName::Backspace, console::kAlt), "0 14"},
    {"Alt-1", Character('1', console::kAlt), "0 120"},
    {"Alt-minus", Character('-', console::kAlt), "0 130"},
    {"Ctrl-]", Character(']', console::kCtrl), "29"},
    {"Ctrl-minus, Ctrl-_ (a save in appgen)", Character('-', console::kCtrl), "31"},
    {"Ctrl-6, Ctrl-^", Character('6', console::kCtrl), "30"},
    {"Ctrl-2, Ctrl-@", Character('2', console::kCtrl), "0 3"},
    {"Ctrl-J, the PC's Ctrl-Enter", Character('j', console::kCtrl), "10"},
};
// clang-format on

struct FileCase {
  const char* what;
  bool earlierFile;
  const char* scenario;
  const char* answers;  // create, write and commit
  bool newFileStays;
};
// Has to differ from FileBytes(), or the test could not tell which of the two files was left.
constexpr std::string_view kEarlierBytes = "the earlier file\r\n";

// clang-format off
const FileCase kFileCases[] = {
    {"committed where there was none", false, "commit", "0 0 0", true},
    {"committed in place of an earlier file", true, "commit", "0 0 0", true},
    {"discarded, the earlier file kept", true, "discard", "0 0", false},
    {"discarded where there was none", false, "discard", "0 0", false},
};
// clang-format on

}  // namespace

std::string HostName(const testing::TestParamInfo<HostUnderTest>& host) { return host.param.name; }

void PrintTo(const HostUnderTest& host, std::ostream* out) { *out << host.name; }

TEST_P(HostConformance, ShowsThePageWithItsCursor) {
  Driver().Start("page");
  const ScreenImage expected = Visible(ConformancePage());
  // Page and cursor are checked on the same reading, as the scenario places the cursor after the
  // cells. The result is kept rather than asserted at once, so that the message below can list the
  // cells that differ.
  const bool shown = Driver().WaitUntil([&] {
    const ShownScreen screen = Driver().Shown();
    return Visible(screen.page) == expected && screen.cursor == kPageCursor;
  });
  const ShownScreen screen = Driver().Shown();
  EXPECT_TRUE(shown) << PageDifference(Visible(screen.page), expected) << screen.unreadable << "cursor at ("
                     << screen.cursor.col << ", " << screen.cursor.row << ")";
  Driver().Press(Named(KeyName::Enter));
  EXPECT_TRUE(EndedWith(Driver(), 0));
}

TEST_P(HostConformance, DeliversEachKeyAsItsPcCodes) {
  Driver().Start("keys");
  std::string log;
  for (const KeyCase& c : kKeyCases) {
    Driver().Press(c.key);
    // The program never clears its log, so the expected text grows with each key: "97", then "97
    // 72".
    log += std::string(log.empty() ? "" : " ") + c.codes;
    const bool read = Driver().WaitUntil([&] { return Shows(Driver(), log, kKeyLogRows); });
    EXPECT_TRUE(read) << c.what << ": the program read " << ShownText(Driver(), kKeyLogRows) << "\ninstead of " << log;
    if (!read) log = ShownText(Driver(), kKeyLogRows);  // so that the next key is judged by itself
  }
}

TEST_P(HostConformance, ABreakRequestEndsTheProgramWithCaretC) {
  Driver().Start("keys");
  Driver().Press(Character('a'));
  // The echo shows that the program has read the key; a break sent earlier could end it with no 97
  // on the screen.
  ASSERT_TRUE(Driver().WaitUntil([&] { return Shows(Driver(), "97"); })) << ShownText(Driver());
  Driver().RequestBreak();
  EXPECT_TRUE(EndedWith(Driver(), kBreakExitCode));
  const ShownScreen screen = Driver().Shown();
  EXPECT_EQ(TextOf(screen.page), "97 " + std::string(kBreakEcho));
  if (Driver().KeepsTheCursorAfterTheEnd()) {
    EXPECT_EQ(screen.cursor, (console::CursorPosition{1, 2})) << "the break ends the line";
  }
}

TEST_P(HostConformance, StartsChangesAndStopsTones) {
  Driver().Start("tone");
  // The scenario writes this text after its last NoTone, so the speaker log is complete once it
  // shows.
  ASSERT_TRUE(Driver().WaitUntil([&] { return Shows(Driver(), kToneDone); })) << ShownText(Driver());
  // The second pitch follows the first with no silence between, so the sound changes five times
  // but begins only twice.
  const std::vector<double> heard = {PcPitch(kFirstPitchHz), PcPitch(kSecondPitchHz), 0, PcPitch(kFirstPitchHz), 0};
  const SpeakerLog speaker = Driver().Speaker();
  if (speaker.onsetsOnly) {
    EXPECT_EQ(speaker.sounds.size(), 2u) << "a sound begins twice: a change of pitch is no new sound";
  } else {
    // Stops here on a wrong count, or the loop could read past the end of the shorter list.
    ASSERT_EQ(speaker.sounds.size(), heard.size());
    for (std::size_t at = 0; at < heard.size(); ++at)
      EXPECT_NEAR(speaker.sounds[at], heard[at], kPitchTolerance) << "change " << at;
  }
  Driver().Press(Named(KeyName::Enter));
  EXPECT_TRUE(EndedWith(Driver(), 0));
}

TEST_P(HostConformance, CommitsOrDiscardsAFile) {
  for (const FileCase& c : kFileCases) {
    SCOPED_TRACE(c.what);
    // A fresh driver for each case instead of the fixture's, so that the files of one case do not
    // count in the next.
    const std::unique_ptr<HostDriver> driver = GetParam().make();
    if (c.earlierFile) driver->PlaceFile(std::string(kFileName), std::string(kEarlierBytes));
    driver->Start(c.scenario);
    EXPECT_TRUE(driver->WaitUntil([&] { return Shows(*driver, c.answers); })) << ShownText(*driver);
    std::map<std::string, std::string> expected;
    if (c.newFileStays) {
      expected[std::string(kFileName)] = FileBytes();
    } else if (c.earlierFile) {
      expected[std::string(kFileName)] = kEarlierBytes;
    }
    // The whole directory is compared, so a leftover temporary file fails the case as well. The
    // program is still waiting for its key, so the commit or discard itself, not the end of the
    // program, has to have settled the files.
    EXPECT_EQ(driver->Files(), expected) << "nothing else is left behind";
    driver->Press(Named(KeyName::Enter));
    EXPECT_TRUE(EndedWith(*driver, 0));
  }
}

TEST_P(HostConformance, EndsWithTheExitCodeAndLeavesThePicture) {
  Driver().Start("end");
  // No key is pressed, as this scenario ends by itself. Without an end there is no Ending to look
  // into below, so the test stops here.
  ASSERT_TRUE(EndedWith(Driver(), kEndExitCode));
  const ShownScreen screen = Driver().Shown();
  EXPECT_EQ(TextOf(screen.page), kEndText);
  if (Driver().KeepsTheCursorAfterTheEnd()) {
    EXPECT_EQ(screen.cursor, kEndCursor);
  }
  EXPECT_EQ(Driver().Ended()->standardOutput, "");
}

TEST_P(HostConformance, EndsWithTheReportOnStandardOutput) {
  Driver().Start("report");
  ASSERT_TRUE(EndedWith(Driver(), console::kDiskWriteError));
  EXPECT_EQ(Driver().Ended()->standardOutput, kReport);
  if (Driver().DrawsStandardOutput()) {
    // Two rows are read, so anything the report spilled onto the second would show up as extra
    // text.
    EXPECT_EQ(TextOf(Driver().Shown().page, 2), std::string(kReportText) + "Runtime error 101 at 0001:00A7.")
        << "the report on the screen after the program's text";
    EXPECT_EQ(Driver().Shown().cursor, (console::CursorPosition{1, 2})) << "the report ends its line";
  } else {
    EXPECT_EQ(TextOf(Driver().Shown().page), kReportText) << "the picture stays";
  }
}

}  // namespace conformance
