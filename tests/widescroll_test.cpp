// widescroll on the scripted host: the window after every key, the beep at the ends,
// the ways out, and the picture's text strip, against the picture read from its .ans.
#include "widescroll.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "ansi_art.h"
#include "cursor_shape.h"
#include "key_codes.h"
#include "pictures/wide_picture.h"
#include "scripted_host.h"

namespace {

using console::Cell;
using console::ScreenImage;
using testing_support::EventKind;
using testing_support::HostEvent;
using testing_support::ScriptedHost;

// The last window starts 8 * 10 columns in and shows 80, which ends exactly at the picture's
// column 160.
constexpr int kWindowCount = 9;
constexpr int kLastWindow = 8;
constexpr int kWindowStep = 10;
constexpr int kPictureColumns = 160;
constexpr std::uint16_t kStartShape = 0x0B0C;  // not one the program would set itself
// The inner division is in whole numbers, as the timer's divisor is: 1193181 / 500 gives 2386, and
// 1193181.0 / 2386 is about 500.08 Hz, not 500.
constexpr double kBeepHz = 1193181.0 / (1193181 / 500);
constexpr console::Attribute kStripAttribute = 6;
constexpr console::Attribute kCyanSpaceAttribute = 3;

// Read from the file on the first call and then shared by all the tests, which only read it.
const picture_tools::ArtPicture& Picture() {
  static const picture_tools::ArtPicture picture =
      picture_tools::ReadAnsiArt(std::string(SOURCE_DIR) + "/widescroll/art/wide_picture.ans");
  return picture;
}

// Window k as the picture says it must look: columns 10k + 1 to 10k + 80.
ScreenImage ExpectedWindow(int window) {
  ScreenImage image{};
  for (int row = 1; row <= console::kRows; ++row)
    for (int col = 1; col <= console::kColumns; ++col)
      console::PutCell(image, col, row, Picture().At(window * kWindowStep + col, row));
  return image;
}

// The window a page shows, or -1 when it shows none of them.
int WindowOn(const ScreenImage& page) {
  // Characters and attributes both count, so one wrong cell gives -1, and that fails any
  // comparison with a list of expected windows.
  for (int window = 0; window < kWindowCount; ++window)
    if (page == ExpectedWindow(window)) return window;
  return -1;
}

// Keeps the page on display each time the program waits for a key.
class RecordingHost : public ScriptedHost {
 public:
  // The page is stored before the base class is asked for a key, because that call throws once the
  // script is empty. So a script of n keys that runs out leaves n + 1 pages, the last showing what
  // the final key did.
  console::PcKey WaitKey() override {
    pages.push_back(presentedPage);
    return ScriptedHost::WaitKey();
  }
  std::vector<ScreenImage> pages;
};

// With extended set, code is a scan code. Otherwise it is the character code the key types.
struct Key {
  std::uint8_t code;
  bool extended = false;
};
Key Right() { return {console::kScanRight, true}; }
Key Left() { return {console::kScanLeft, true}; }
Key Typed(char ch) { return {static_cast<std::uint8_t>(ch)}; }

class WidescrollTest : public ::testing::Test {
 protected:
  // This reaches only the first host. A test that assigns a new RecordingHost loses the shape and
  // must set it again if it checks it.
  WidescrollTest() { host.startShape = kStartShape; }

  void Type(const std::vector<Key>& keys) {
    for (const Key& key : keys) key.extended ? host.TypeExtended(key.code) : host.TypeCode(key.code);
  }
  void TypeRepeated(Key key, int times) { Type(std::vector<Key>(static_cast<std::size_t>(times), key)); }

  // Runs until the script is used up; the program is then waiting for a key.
  void RunUntilWaiting() {
    // A program that ends by itself throws no ScriptExhausted here, so ending too early fails the
    // test as well.
    EXPECT_THROW(ScriptedHost::Run([this] { widescroll::RunWidescroll(host); }), testing_support::ScriptExhausted);
  }
  int RunToEnd() {
    return ScriptedHost::Run([this] { widescroll::RunWidescroll(host); });
  }

  // The window shown while waiting for each key, the first one and after the last.
  std::vector<int> WindowsShown() const {
    std::vector<int> windows;
    for (const ScreenImage& page : host.pages) windows.push_back(WindowOn(page));
    return windows;
  }
  std::size_t Beeps() const { return host.EventsOf(EventKind::ToneStart).size(); }

  RecordingHost host;
};

TEST_F(WidescrollTest, GeneratedWindowsAreThePictureCutTenColumnsApart) {
  ASSERT_EQ(Picture().width, kPictureColumns);
  ASSERT_EQ(Picture().height, console::kRows);
  for (int window = 0; window < kWindowCount; ++window)
    EXPECT_TRUE(widescroll::ScrollWindows[static_cast<std::size_t>(window)] == ExpectedWindow(window)) << window;
}

TEST_F(WidescrollTest, StartsOnWindowZeroWithTheCursorHidden) {
  RunUntilWaiting();
  EXPECT_EQ(WindowsShown(), std::vector<int>{0});
  // The whole list is compared, so a second change of shape before the first key would fail too.
  EXPECT_EQ(host.EventsOf(EventKind::SetShape), (std::vector<HostEvent>{{EventKind::SetShape, console::kHiddenShape}}));
  EXPECT_EQ(Beeps(), 0u);
}

TEST_F(WidescrollTest, EachKeyShowsItsWindow) {
  struct Case {
    const char* what;
    std::vector<Key> keys;
    std::vector<int> windows;  // on screen at start and after every host key
    std::size_t beeps;
  };
  // clang-format off
  const Case cases[] = {
      {"Right steps right, Left steps left", {Right(), Right(), Right(), Left()}, {0, 1, 2, 3, 2}, 0},
      {"Left in window 0 beeps and stays", {Left(), Right()}, {0, 0, 1}, 1},
      {"Right in window 8 beeps and stays", {Typed('\t'), Right(), Left()}, {0, 8, 8, 7}, 1},
      {"capital M and K step", {Typed('M'), Typed('M'), Typed('K')}, {0, 1, 2, 1}, 0},
      {"capital K in window 0 beeps", {Typed('K')}, {0, 0}, 1},
      {"lower-case m and k only redraw", {Typed('M'), Typed('m'), Typed('k')}, {0, 1, 1, 1}, 0},
      {"other keys only redraw",
       {Typed('M'), {59, true}, {72, true}, Typed('x'), Typed('\r'), Typed('\x03'), Typed(' '), Typed('H')},
       {0, 1, 1, 1, 1, 1, 1, 1, 1},
       0},
      {"only Left goes back, step by step", {Typed('\t'), Left(), Left(), Typed('\t')}, {0, 8, 7, 6, 8}, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Events and pages pile up in a host, so each case needs a new one. Otherwise the beeps and
    // windows of the case before would be counted again.
    host = RecordingHost{};
    Type(c.keys);
    RunUntilWaiting();
    EXPECT_EQ(WindowsShown(), c.windows);
    EXPECT_EQ(Beeps(), c.beeps);
  }
}

TEST_F(WidescrollTest, EightRightsReachWindowEightWithoutABeepAndTheNinthBeeps) {
  TypeRepeated(Right(), kLastWindow);
  RunUntilWaiting();
  EXPECT_EQ(WindowsShown(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(Beeps(), 0u);

  host = RecordingHost{};
  // The first eight keys reach window 8 and only the ninth has nowhere to go, hence one beep and
  // the same window.
  TypeRepeated(Right(), kLastWindow + 1);
  RunUntilWaiting();
  EXPECT_EQ(WindowsShown().back(), kLastWindow);
  EXPECT_EQ(Beeps(), 1u);
}

TEST_F(WidescrollTest, TabFromEveryWindowShowsWindowEightWithoutABeep) {
  // From 0 no Right is typed and Tab is the first key. From 8 Tab is pressed in the last window
  // already, where Right would beep but Tab must not.
  for (int from = 0; from <= kLastWindow; ++from) {
    SCOPED_TRACE(from);
    host = RecordingHost{};
    TypeRepeated(Right(), from);
    Type({Typed('\t')});
    RunUntilWaiting();
    EXPECT_EQ(WindowsShown().back(), kLastWindow);
    EXPECT_EQ(Beeps(), 0u);
  }
}

TEST_F(WidescrollTest, TheBeepSoundsBeforeTheWindowIsDrawnAgain) {
  for (const Key& pastTheEnd : {Left(), Right()}) {
    host = RecordingHost{};
    // Left is past the end at once in window 0, but Right is so only in window 8, so Tab goes
    // there first.
    if (pastTheEnd.code == console::kScanRight) Type({Typed('\t')});
    Type({pastTheEnd});
    RunUntilWaiting();
    // From the last key's wait on: the tone, shown through its delay, silenced, and
    // only then the page read for the next key.
    const std::vector<HostEvent> tail(host.events.end() - 5, host.events.end());
    EXPECT_EQ(tail, (std::vector<HostEvent>{{EventKind::ToneStart, kBeepHz},
                                            {EventKind::Present},
                                            {EventKind::Sleep, 125},
                                            {EventKind::ToneStop},
                                            {EventKind::Present}}));
  }
}

TEST_F(WidescrollTest, EscLeavesTheWindowOnScreenWithTheCursorAtTheBottomLeft) {
  for (int window = 0; window <= kLastWindow; ++window) {
    SCOPED_TRACE(window);
    host = RecordingHost{};
    // Set before the run, since the program must put back the shape it found. The new host has
    // dropped the one from the constructor.
    host.startShape = kStartShape;
    TypeRepeated(Typed('M'), window);
    // The 'M' after Esc must stay unread: KeysLeft() is 1 below, and the window on screen is still
    // the one Esc was typed in.
    Type({Typed(static_cast<char>(console::kKeyEscape)), Typed('M')});
    EXPECT_EQ(RunToEnd(), 0);
    EXPECT_EQ(WindowOn(host.presentedPage), window);
    EXPECT_EQ(host.presentedCursor, (console::CursorPosition{1, 25}));
    EXPECT_EQ(host.cursorShape, kStartShape);
    EXPECT_EQ(host.KeysLeft(), 1u);
    EXPECT_TRUE(host.released);
  }
}

TEST_F(WidescrollTest, TheBreakRequestEndsWith255AndGivesTheCursorBack) {
  // A place and a colour of the test's own show that ^C goes where the cursor stood at the start,
  // in the attribute set then, even after 'M' has drawn another window. The cursor then goes to
  // the start of row 13.
  host.startCursor = {10, 12};
  host.startAttribute = 0x1E;
  Type({Typed('M')});
  host.TypeBreak();
  EXPECT_EQ(RunToEnd(), 255);
  EXPECT_EQ(host.cursorShape, kStartShape);
  EXPECT_EQ(console::CellAt(host.presentedPage, 10, 12), (Cell{'^', 0x1E}));
  EXPECT_EQ(console::CellAt(host.presentedPage, 11, 12), (Cell{'C', 0x1E}));
  EXPECT_EQ(host.presentedCursor, (console::CursorPosition{1, 13}));
}

// --- The picture's text strip ------------------------------------------------------

struct StripText {
  int row;
  int col;
  std::string text;
};

// Both columns are included and count from 1.
std::string PictureText(int row, int firstCol, int lastCol) {
  std::string text;
  for (int col = firstCol; col <= lastCol; ++col) text += static_cast<char>(Picture().At(col, row).character);
  return text;
}

// These cells lie next to the texts, such as column 53 after the first one, which fills 1 to 52,
// except column 5 of row 25, which is inside the joke.
bool IsCyanSpace(int col, int row) {
  return (row == 24 && (col == 53 || col == 117)) ||
         (row == 25 && (col == 5 || col == 65 || (col >= 135 && col <= 154)));
}

TEST(WidePicture, TheTextStripIsBrownOnBlackWithItsCyanSpaces) {
  // clang-format off
  const StripText texts[] = {
      {24, 1, "Use the \x11 and \x10 Arrow Keys to scroll left and right."},
      {24, 54, "Original artwork by Quillfern [VoRTeQ]."},
      {24, 94, "Coded into .EXE file by"},
      {24, 118, "Kip Sarn [VoRTeQ]"},
      {25, 66, "If you run a good art or wares board, request your VoRTeQ ANSi today!"},
  };
  // clang-format on
  std::vector<std::vector<bool>> isText(26, std::vector<bool>(kPictureColumns + 1, false));
  for (const StripText& t : texts) {
    // The last column is included: 52 characters from column 1 end in column 52, hence the - 1.
    const int last = t.col + static_cast<int>(t.text.size()) - 1;
    EXPECT_EQ(PictureText(t.row, t.col, last), t.text);
    for (int col = t.col; col <= last; ++col)
      isText[static_cast<std::size_t>(t.row)][static_cast<std::size_t>(col)] = true;
  }
  // The joke is marked by its place alone, as its words are checked by their form in the next
  // test. The table has 26 rows and 161 columns so that rows and columns can count from 1.
  for (int col = 1; col <= 64; ++col) isText[25][static_cast<std::size_t>(col)] = true;
  for (int row : {24, 25}) {
    for (int col = 1; col <= kPictureColumns; ++col) {
      const Cell cell = Picture().At(col, row);
      // This has to be asked first: column 5 of row 25 is marked as text too, and would otherwise
      // be held to the strip's attribute.
      if (IsCyanSpace(col, row)) {
        EXPECT_EQ(cell, (Cell{' ', kCyanSpaceAttribute})) << col << "," << row;
      } else if (isText[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)]) {
        EXPECT_EQ(cell.attribute, kStripAttribute) << col << "," << row;
      } else {
        // What is neither text nor a cyan space must be blank in the strip's own colour, such as
        // column 93 of row 24, between two texts.
        EXPECT_EQ(cell, (Cell{' ', kStripAttribute})) << col << "," << row;
      }
    }
  }
}

TEST(WidePicture, TheJokeFillsItsColumnsAndEndsWithTheAcronym) {
  const std::string joke = PictureText(25, 1, 64);
  EXPECT_NE(joke.front(), ' ');
  EXPECT_NE(joke.back(), ' ');
  EXPECT_EQ(joke.find(' '), 4u) << joke;  // a four-letter first word, the space in column 5
  // The last " (" opens the acronym. The index is that of the space, so the words end before it
  // and the bracket stands at open + 1.
  const std::size_t open = joke.rfind(" (");
  ASSERT_NE(open, std::string::npos) << joke;
  EXPECT_EQ(joke.back(), ')');
  std::string initials;
  // Only a capital that starts a word counts, so capitals inside a word add nothing. The cast is
  // needed because isupper is undefined for negative values, which a character above 127 can be in
  // a plain char.
  for (std::size_t at = 0; at < open; ++at)
    if (std::isupper(static_cast<unsigned char>(joke[at])) && (at == 0 || joke[at - 1] == ' ')) initials += joke[at];
  // substr(1) drops the first word's initial, so that word must begin with a capital. Without it
  // the acronym's own first letter would be dropped, and with no initials at all substr would
  // throw.
  EXPECT_EQ("(" + initials.substr(1) + ")", joke.substr(open + 1)) << joke;  // the first word invites
}

TEST(WidePicture, NoCellBlinks) {
  // ASSERT stops at the first blinking cell, where EXPECT could report up to 4000 of them.
  for (const Cell& cell : Picture().cells) ASSERT_FALSE(console::BlinksIn(cell.attribute));
}

}  // namespace
