// The kind menu and the exit screen of appgen on the scripted host: the picture after
// start, the moving highlight with its wrap-around, the hand-over of the chosen kind,
// Esc, and the exit screen.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "ansi_art.h"
#include "generator.h"
#include "key_codes.h"
#include "scripted_host.h"

namespace {

using console::Attribute;
using console::Cell;
using console::MakeAttribute;
using testing_support::EventKind;
using testing_support::ScriptedHost;
using testing_support::ScriptExhausted;

// The host must hold this shape while the menu waits for a key.
constexpr std::uint16_t kHiddenShape = 0x2000;

// MakeAttribute takes the foreground first and then the background: 15 and 2 give white on green.
const Attribute kLightGrey = MakeAttribute(7, 0);
const Attribute kLightGreen = MakeAttribute(10, 0);
const Attribute kDarkGrey = MakeAttribute(8, 0);
const Attribute kWhiteOnGreen = MakeAttribute(15, 2);
const Attribute kDarkGreyOnGreen = MakeAttribute(8, 2);
const Attribute kGreen = MakeAttribute(2, 0);
const Attribute kWhite = MakeAttribute(15, 0);

// One menu row as drawn, with the name it hands over. The label is padded to its full 12 cells.
// The file name is kept apart because it can differ from the label: row 21 shows CoDER.APP but
// gives CoDER.app, and row 23 shows CoURiER.APP but gives CoUR.APP.
struct MenuItem {
  int row;
  std::string_view label;
  std::string_view description;
  std::string_view fileName;
};
// clang-format off
constexpr MenuItem kMenu[] = {
    {18, "    ANSi.APP", "ANSi Creations", "ANSi.APP"},    {19, "     VGA.APP", "VGA Imagery", "VGA.APP"},
    {20, "     RiP.APP", "RiP Artist", "RiP.APP"},         {21, "   CoDER.APP", "Coder/Programmer", "CoDER.app"},
    {22, "     MoD.APP", "MOD Composer", "MoD.APP"},       {23, " CoURiER.APP", "Courier", "CoUR.APP"},
    {24, "    DiST.APP", "Distrobution Site", "DiST.APP"},
};
// clang-format on

picture_tools::ArtPicture Art(const char* name) {
  return picture_tools::ReadAnsiArt(std::string(SOURCE_DIR) + "/appgen/art/" + name);
}

// The characters come back as raw code page bytes, so expected line-drawing characters are written
// as escapes such as \xB3. The span must fit on the row, as the column is simply counted up.
std::string TextOn(const console::ScreenImage& page, int col, int row, std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    text += static_cast<char>(console::CellAt(page, col + static_cast<int>(i), row).character);
  }
  return text;
}

// The text stands there and every one of its cells has this attribute.
void ExpectText(const console::ScreenImage& page, int col, int row, std::string_view text, Attribute attribute) {
  EXPECT_EQ(TextOn(page, col, row, text.size()), text) << "row " << row;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int at = col + static_cast<int>(i);
    EXPECT_EQ(console::CellAt(page, at, row).attribute, attribute) << "col " << at << " row " << row;
  }
}

// Each label is checked over all its 12 cells, padding included. It suits row 18 only after a
// redraw: in the start picture that label's four blanks are dark grey on green, not white on
// green.
void ExpectOnlyHighlighted(const console::ScreenImage& page, int highlightedRow) {
  for (const MenuItem& item : kMenu) {
    ExpectText(page, 26, item.row, item.label, item.row == highlightedRow ? kWhiteOnGreen : kLightGrey);
  }
}

// Compares the first rows of the page with the picture, character and attribute both. The row
// count lets a picture be checked that covers only the top of the screen.
void ExpectPicture(const picture_tools::ArtPicture& art, int rows, const console::ScreenImage& page) {
  int mismatches = 0;
  for (int row = 1; row <= rows; ++row) {
    // After five differences the inner loop no longer runs in any row, so a wholly wrong page does
    // not flood the report.
    for (int col = 1; col <= console::kColumns && mismatches < 5; ++col) {
      const Cell got = console::CellAt(page, col, row);
      if (got == art.At(col, row)) continue;
      ++mismatches;
      ADD_FAILURE() << "cell (" << col << ", " << row << ") is " << int(got.character) << "/" << int(got.attribute)
                    << ", the picture has " << int(art.At(col, row).character) << "/"
                    << int(art.At(col, row).attribute);
    }
  }
}

// appgen on the scripted host, with the keys to give it.
struct Appgen {
  // Must differ from the exit codes the tests expect, which are 0.
  static constexpr int kStillRunning = -1;

  // Runs until the program ends or waits for a key the script does not have.
  int Start() {
    try {
      // Run gives the exit code if the program ends by itself. Otherwise running out of keys
      // throws, which is how most menu tests stop: the generator stays as it was at that moment
      // and can be inspected.
      return ScriptedHost::Run([&] { generator.Run(); });
    } catch (const ScriptExhausted&) {
      return kStillRunning;
    }
  }
  const console::ScreenImage& Page() const { return generator.Screen.VisiblePage; }

  // The host must be declared before the generator. Members are built in this order, and the
  // generator is given the host when it is built.
  ScriptedHost host;
  appgen::Generator generator{host};
};

class KindMenuTest : public ::testing::Test {
 protected:
  Cell At(int col, int row) const { return console::CellAt(app.Page(), col, row); }
  std::string TextAt(int col, int row, std::size_t length) const { return TextOn(app.Page(), col, row, length); }

  Appgen app;
};

TEST_F(KindMenuTest, StartShowsTheMenuPictureWithRow18Highlighted) {
  ASSERT_EQ(app.Start(), Appgen::kStillRunning);
  ExpectPicture(Art("kind_menu.ans"), console::kRows, app.Page());
  // The page the program keeps and the page the host was last given must agree, or the picture
  // check above would say nothing about what is shown.
  EXPECT_EQ(app.host.presentedPage, app.Page());
  EXPECT_EQ(app.host.cursorShape, kHiddenShape);
  EXPECT_EQ(app.generator.MenuRow, 18);

  // The picture paints the four leading blanks in another foreground than the letters, so the
  // label is checked in two parts.
  ExpectText(app.Page(), 26, 18, "    ", kDarkGreyOnGreen);
  ExpectText(app.Page(), 30, 18, "ANSi.APP", kWhiteOnGreen);
  for (const MenuItem& item : kMenu) {
    if (item.row != 18) ExpectText(app.Page(), 26, item.row, item.label, kLightGrey);
    ExpectText(app.Page(), 40, item.row, item.description, kLightGreen);
    ExpectText(app.Page(), 24, item.row, "\xB3", kDarkGrey);
    ExpectText(app.Page(), 58, item.row, "\xB3", kDarkGrey);
  }
  // The frame spans columns 24 to 58 and rows 17 to 25. Columns 25 and 57 test the edge next to a
  // corner.
  const struct {
    int col, row;
    std::uint8_t character;
  } corners[] = {{24, 17, 213}, {25, 17, 205}, {58, 17, 191}, {24, 25, 192}, {57, 25, 205}, {58, 25, 190}};
  for (const auto& corner : corners) EXPECT_EQ(At(corner.col, corner.row).character, corner.character);

  const struct {
    int col, row;
    std::string_view text;
  } credits[] = {{64, 23, "VeXoLaN v1.2 By"}, {66, 24, "KS [VoRTeQ]"}, {65, 25, "ANSi : Morvel"}};
  for (const auto& credit : credits) {
    EXPECT_EQ(TextAt(credit.col, credit.row, credit.text.size()), credit.text);
    // The credits mix two colours, so each character may have either of them.
    for (std::size_t i = 0; i < credit.text.size(); ++i) {
      const Attribute attribute = At(credit.col + static_cast<int>(i), credit.row).attribute;
      EXPECT_TRUE(attribute == kDarkGrey || attribute == kGreen) << credit.text << " at " << i;
    }
  }
}

TEST_F(KindMenuTest, TheFirstArrowRedrawsRow18LightGreyOnBlack) {
  // Colours unlike those of a plain label: a redraw that merely kept the current attribute would
  // fail the checks below.
  app.host.startAttribute = MakeAttribute(14, 1);  // the colours the menu starts with
  app.host.TypeExtended(console::kScanDown);
  ASSERT_EQ(app.Start(), Appgen::kStillRunning);
  ExpectOnlyHighlighted(app.Page(), 19);
  EXPECT_EQ(app.generator.Screen.CurrentAttribute, kLightGrey);
}

// The seven rows run from 18 to 24. One up from 18 gives 24, and seven downs end on 18 again. In
// the case "pP" the small letter does nothing, so the highlight moves once, to 19.
TEST(KindMenuKeys, ArrowsAndCapitalHAndPMoveTheHighlightWithWrapAround) {
  struct Case {
    std::string name;
    std::vector<std::uint8_t> arrows;  // scan codes of extended keys
    std::string typed;                 // ordinary keys after them
    int row;
  };
  // clang-format off
  const Case cases[] = {
      {"up from the first row wraps to the last", {console::kScanUp}, "", 24},
      {"down from the last row wraps to the first", {console::kScanUp, console::kScanDown}, "", 18},
      {"seven downs come round again",
       {console::kScanDown, console::kScanDown, console::kScanDown, console::kScanDown, console::kScanDown,
        console::kScanDown, console::kScanDown},
       "",
       18},
      {"down twice", {console::kScanDown, console::kScanDown}, "", 20},
      {"up twice from the first row", {console::kScanUp, console::kScanUp}, "", 23},
      {"capital H acts as up", {}, "H", 24},
      {"capital P acts as down", {}, "PP", 20},
      {"capital P after small p", {}, "pP", 19},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Appgen app;
    for (std::uint8_t scan : c.arrows) app.host.TypeExtended(scan);
    app.host.Type(c.typed);
    ASSERT_EQ(app.Start(), Appgen::kStillRunning);
    // MenuRow is the program's own record and the labels are what it drew; both must name the same
    // row.
    EXPECT_EQ(app.generator.MenuRow, c.row);
    ExpectOnlyHighlighted(app.Page(), c.row);
  }
}

TEST(KindMenuKeys, OtherKeysLeaveTheMenuAsDrawn) {
  Appgen app;
  for (int scan : {75, 77, 71, 73, 81}) app.host.TypeExtended(static_cast<std::uint8_t>(scan));
  app.host.Type("hpx 0\t");
  ASSERT_EQ(app.Start(), Appgen::kStillRunning);
  // No keys left means that they were read and ignored, not that the program stopped before them.
  EXPECT_EQ(app.host.KeysLeft(), 0u);
  EXPECT_EQ(app.generator.MenuRow, 18);
  ExpectPicture(Art("kind_menu.ans"), console::kRows, app.Page());
}

// Each row of the menu is reached by as many downs as its index in kMenu: none for row 18, six for
// row 24. The table must therefore stay in screen order.
TEST(KindMenuEnter, HandsTheRowsKindToItsFormWithTheStartCursor) {
  struct Case {
    std::vector<std::uint8_t> arrows;
    std::string_view fileName;
  };
  std::vector<Case> cases;
  for (std::size_t downs = 0; downs < std::size(kMenu); ++downs) {
    // The round brackets matter: they make a vector of that many equal scan codes, where braces
    // would make one of two elements, the count and the code.
    cases.push_back({std::vector<std::uint8_t>(downs, console::kScanDown), kMenu[downs].fileName});
  }
  // The last row once more, this time by wrapping upwards from the first.
  cases.push_back({{console::kScanUp}, "DiST.APP"});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fileName));
    Appgen app;
    for (std::uint8_t scan : c.arrows) app.host.TypeExtended(scan);
    app.host.TypeCode(console::kKeyEnter);
    EXPECT_EQ(app.Start(), Appgen::kStillRunning) << "the form waits for its keys";
    EXPECT_EQ(app.generator.ApplicationFileName.View(), c.fileName);
    const auto shapes = app.host.EventsOf(EventKind::SetShape);
    // Guards the two indexes below. More changes may follow, since the form runs on until the keys
    // are used up.
    ASSERT_GE(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].value, kHiddenShape);
    EXPECT_EQ(shapes[1].value, app.host.startShape) << "the start shape is back before the form opens";
  }
}

TEST_F(KindMenuTest, EscEndsWithCodeZeroLeavingTheMenuAndTheStartCursor) {
  // The same value must be back in cursorShape after Esc.
  app.host.startShape = 0x0D0E;
  app.host.TypeExtended(console::kScanDown);
  app.host.TypeCode(console::kKeyEscape);
  // Zero, not kStillRunning: the program ended by itself before the script ran out.
  EXPECT_EQ(app.Start(), 0);
  EXPECT_EQ(app.host.cursorShape, 0x0D0E);
  EXPECT_TRUE(app.host.released);
  EXPECT_EQ(app.host.presentedPage, app.Page());
  ExpectOnlyHighlighted(app.Page(), 19);
  // Apart from the two redrawn labels, the screen is the picture.
  picture_tools::ArtPicture menu = Art("kind_menu.ans");
  // A copy, so that the cells put back here leave the program's own page alone.
  console::ScreenImage page = app.Page();
  // Columns 26 to 37 are the label cells. Row 18 lost its highlight and row 19 gained one, so both
  // are overwritten with the picture's cells before the comparison.
  for (int col = 26; col < 38; ++col) {
    for (int row : {18, 19}) console::PutCell(page, col, row, menu.At(col, row));
  }
  ExpectPicture(menu, console::kRows, page);
}

class ExitScreenTest : public KindMenuTest {
 protected:
  // Calls the exit screen directly, without the menu, so the screen and cursor are set up here
  // first. The cursor is hidden beforehand, which lets a test see that its start shape comes back.
  // The result is the exit code.
  int ShowExitScreen() {
    app.generator.Screen.InitConsole();
    app.generator.Cursor.Initialise();
    app.generator.Cursor.SetCursorMode(console::kCursorHidden);
    return ScriptedHost::Run([&] { app.generator.ShowExitScreen(); });
  }
};

TEST_F(ExitScreenTest, ShowsTheElevenRowsOverACleanScreenAndEndsWithCodeZero) {
  app.host.startAttribute = MakeAttribute(7, 1);
  EXPECT_EQ(ShowExitScreen(), 0);
  // Only the top 11 rows come from the picture; the loop below covers rows 12 and down.
  ExpectPicture(Art("exit_screen.ans"), 11, app.host.presentedPage);
  for (int row = 12; row <= console::kRows; ++row) {
    for (int col = 1; col <= console::kColumns; ++col) {
      // The extra round brackets keep the macro from splitting its arguments at the comma inside
      // the braces.
      EXPECT_EQ(console::CellAt(app.host.presentedPage, col, row), (Cell{' ', MakeAttribute(7, 1)}))
          << "cleared in the current colours at (" << col << ", " << row << ")";
    }
  }
  EXPECT_EQ(app.host.presentedCursor, (console::CursorPosition{1, 15}));
  EXPECT_EQ(app.host.cursorShape, app.host.startShape);
}

TEST_F(ExitScreenTest, TextLinesAreCentredOnColumn41WithTheirMarksInGreen) {
  ASSERT_EQ(ShowExitScreen(), 0);
  // The columns follow from the lengths. Row 5 has 21 characters, so it starts at 41 - 20 / 2 =
  // 31; row 6 has 23 and starts at 30.
  const struct {
    int row, col;
    std::string_view text;
  } fixed[] = {
      {5, 31, "%] VeXoLaN v1.2 by [%"},
      {6, 30, "%] Kip Sarn [VoRTeQ] [%"},
      {9, 12, "%] Upload your application and some of your best work to [%"},
  };
  for (const auto& line : fixed) EXPECT_EQ(TextAt(line.col, line.row, line.text.size()), line.text);

  // For the two board lines only the middle is fixed text, so their start is worked out from the
  // marks found in the row.
  const struct {
    int row;
    std::string_view middle;
  } boards[] = {{10, " \xC4\xC4 VoRTeQ WHQ "}, {11, " \xC4\xC4 VoRTeQ Member Board "}};
  for (const auto& board : boards) {
    const std::string row = TextAt(1, board.row, console::kColumns);
    const std::size_t first = row.find("%] ");
    const std::size_t last = row.rfind(" [%");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(last, std::string::npos);
    // The closing mark is searched with its blank, three characters, so adding 3 takes the length
    // to the end of the line.
    const std::size_t length = last + 3 - first;
    // Positions in the string count from 0 and columns from 1, hence first + 1. With an even
    // length the division rounds down and the extra character falls to the right of column 41.
    EXPECT_EQ(first + 1, 41 - (length - 1) / 2) << "row " << board.row << " is centred on column 41";
    // Drops the three characters of the mark and its blank at either end.
    const std::string between = row.substr(first + 3, last - first - 3);
    const std::size_t middle = between.find(board.middle);
    ASSERT_NE(middle, std::string::npos) << between;
    EXPECT_GT(middle, 0u) << "a board name comes first";
    // The search starts at the middle part, so the number has to come after it.
    EXPECT_NE(between.find("555-01", middle), std::string::npos) << "a number from the range kept for fiction";
  }

  for (int row : {5, 6, 9, 10, 11}) {
    const std::string text = TextAt(1, row, console::kColumns);
    const int open = static_cast<int>(text.find("%]")) + 1;
    const int close = static_cast<int>(text.rfind("[%")) + 1;
    // The percent signs are light green and the brackets green. For row 5, open is 31: the sign is
    // in 31, the bracket in 32, a blank in 33, and the text starts in 34, which is open + 3.
    EXPECT_EQ(At(open, row).attribute, kLightGreen) << "row " << row;
    EXPECT_EQ(At(open + 1, row).attribute, kGreen) << "row " << row;
    EXPECT_EQ(At(close, row).attribute, kGreen) << "row " << row;
    EXPECT_EQ(At(close + 1, row).attribute, kLightGreen) << "row " << row;
    EXPECT_EQ(At(open + 3, row).attribute, kWhite) << "the text itself is white, row " << row;
  }
}

}  // namespace
