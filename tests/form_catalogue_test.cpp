// The seven forms on the scripted host: each picture against its field sequence and
// an independent drawing of the layout, the walk over the fields, and the file that
// saving an untouched form writes.
#include "form_catalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "colours.h"
#include "key_codes.h"
#include "scripted_host.h"

namespace {

using appgen::ApplicationKind;
using appgen::FieldSpec;
using appgen::FormDefinition;
using appgen::FormOf;
using appgen::Generator;
using appgen::PhoneFieldSpec;
using appgen::TextFieldSpec;
using console::Attribute;
using console::Cell;
using testing_support::ScriptedHost;
using testing_support::ScriptExhausted;

// Equals 0xF9, the byte that stands twice at the front of each expected file name below. An empty
// text cell shows it, and so does the frame in places.
constexpr std::uint8_t kPlaceholder = 249;
constexpr std::uint8_t kDot = 250;
constexpr std::uint8_t kVertical = 179;
constexpr std::uint8_t kHorizontal = 196;
constexpr Attribute kClearedAttribute = 7;  // the scripted host's attribute at start
// Headings of the right-hand block start here. The label test also uses it as the border: a field
// that starts left of column 48 belongs to the left column.
constexpr int kRightBlockCol = 48;
constexpr int kLabelCol = 3;
// Each of the 25 screen rows is saved as 79 characters plus CR LF, 81 bytes, so the picture takes
// 2025 bytes. The other 62 count towards the size only; no test here compares their content.
constexpr std::size_t kSavedFileSize = 25 * 81 + 62;

// One field where the walk over the sequence reaches it.
struct PlacedField {
  int row;
  int startCol;
  int length;
  bool phone;
};

// Turns the sequence into absolute positions. A step holds its own start column but not its row:
// the row comes from the nextRow of the step before it, and the first field takes kFirstFieldRow.
// The nextRow of the last step is read but places nothing. Reordering steps in the catalogue
// therefore moves the fields that follow them.
std::vector<PlacedField> PlaceFields(const FormDefinition& form) {
  std::vector<PlacedField> placed;
  int row = appgen::kFirstFieldRow;
  for (const FieldSpec& step : form.fieldSequence) {
    // clang-format off
    if (const auto* text = std::get_if<TextFieldSpec>(&step)) {
      placed.push_back({row, text->startCol, text->maxLen, false});
      row = text->nextRow;
    } else {
      const auto& phone = std::get<PhoneFieldSpec>(step);
      // A phone field has no length of its own, so the fixed cell count stands in for maxLen. It
      // includes the two separator cells.
      placed.push_back({row, phone.startCol, appgen::kPhoneFieldCells, true});
      row = phone.nextRow;
    }
    // clang-format on
  }
  return placed;
}

struct LeftLine {
  int row;
  std::string text;
  // False for a label that stands alone on its row, such as "Your Best ANSi (File Name)" on row
  // 17.
  bool hasField = true;
};

struct KindCase {
  ApplicationKind kind;
  std::string title;
  int titleCol;
  std::string fileName;  // for an untouched form, whose abbreviation cells hold placeholders
  std::size_t fieldCount;
  // The left-hand lines that differ between kinds, from row 13 down. LeftLines puts the shared
  // rows 4 to 11 in front of them.
  std::vector<LeftLine> middle;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// KindCase. Without it a failing case would be printed as raw bytes instead of its title.
void PrintTo(const KindCase& kind, std::ostream* out) { *out << kind.title; }

// Lines shared by the ANSi, VGA, RiP and MoD forms, with the word put into four of the labels.
// Rows 18 and 19 have no label; a left-hand field there has to start at column 4, which the label
// test checks.
std::vector<LeftLine> ArtistMiddle(const std::string& word) {
  return {{13, "Years Drawing"},
          {14, word + " Software Used"},
          {15, "Number of Quality " + word + "'s a Month"},
          {16, "Average Time Spent on an " + word},
          {17, "Your Best " + word + " (File Name)", false},
          {20, "Computer Type"},
          {21, "Total Meggage"},
          {22, "Modem Type"}};
}

// Built once on the first call and then shared by reference. The order of the entries carries no
// meaning, since KindName and the menu row check go by the value of kind and not by position.
const std::vector<KindCase>& Kinds() {
  // clang-format off
  static const std::vector<KindCase> kinds = {
      {ApplicationKind::ANSi, "[VoRTeQ] ANSi Artist", 57, "\xF9\xF9-ANSi.APP", 32, ArtistMiddle("ANSi")},
      {ApplicationKind::VGA, "[VoRTeQ] VGA Artist", 58, "\xF9\xF9-VGA.APP", 32, ArtistMiddle("VGA")},
      {ApplicationKind::RiP, "[VoRTeQ] RiP Artist", 58, "\xF9\xF9-RiP.APP", 32, ArtistMiddle("RiP")},
      {ApplicationKind::CoDER,
       "[VoRTeQ] CoDER",
       63,
       "\xF9\xF9-CoDER.app",
       32,
       {{13, "Years Coding"},
        {14, "Languages Used"},
        {15, "Genre of Programs Coded"},
        {16, "Average Time Spent on a Program"},
        {17, "Your Best Program (Program Name)", false},
        {20, "Computer Type"},
        {21, "Total Meggage"},
        {22, "Modem Type"}}},
      {ApplicationKind::MoD, "[VoRTeQ] MoD Composer", 56, "\xF9\xF9-MoD.APP", 32, ArtistMiddle("MoD")},
      {ApplicationKind::Courier,
       "[VoRTeQ] Courier",
       57,
       "\xF9\xF9-CoUR.APP",
       31,
       {{14, "Years Couriering"},
        {15, "Comm Software Used"},
        {16, "Experience"},
        {20, "Computer Type"},
        {21, "Total Meggage"},
        {22, "Modem Type"}}},
      {ApplicationKind::DiST,
       "[VoRTeQ] Distrobution Site",
       52,
       "\xF9\xF9-DiST.APP",
       34,
       {{13, "Board Name"},
        {14, "Age of Board"},
        {15, "Board Number"},
        {16, "Software Running"},
        {17, "Number of Users"},
        {18, "Other Affiliations"},
        {19, "Nets"},
        {20, "Total Meggage"},
        {21, "CoSysops"},
        {22, "Modem Brand and Speed"}}},
  };
  // clang-format on
  return kinds;
}

std::vector<LeftLine> LeftLines(const KindCase& kind) {
  std::vector<LeftLine> lines = {
      {4, "Handle"}, {5, "2-Letter Abbreviation"}, {6, "First Name"}, {7, "Last Name"}, {8, "Voice #"}, {9, "Data #"},
      {10, "State"}, {11, "Past Affiliations"}};
  lines.insert(lines.end(), kind.middle.begin(), kind.middle.end());
  return lines;
}

// The screen a form should show, drawn here from the layout's description. A cell
// whose expected colour is kAnyForeground is a space: only its background counts.
constexpr int kAnyForeground = -1;
// Both arrays are indexed [row][col] from 1, like the screen, which is why each dimension has one
// element more than the screen; index 0 stays unused. A later Put replaces an earlier one, so the
// drawing order decides what a shared cell is expected to hold.
struct ExpectedScreen {
  std::array<std::array<std::uint8_t, console::kColumns + 1>, console::kRows + 1> character{};
  std::array<std::array<int, console::kColumns + 1>, console::kRows + 1> colour{};

  ExpectedScreen() {
    for (auto& row : character) row.fill(' ');
    for (auto& row : colour) row.fill(kAnyForeground);
  }
  void Put(int col, int row, std::uint8_t ch, int foreground) {
    character[row][col] = ch;
    colour[row][col] = foreground;
  }
  // Shades a text from its ends inwards: the outer characters dark grey, the next ones light grey,
  // the rest white. In "Handle" the H and e are dark grey, a and l light grey, n and d white.
  // Spaces inside the text get a definite colour too, so their foreground is compared. An empty
  // text draws nothing.
  void Shaded(int col, int row, const std::string& text) {
    const int last = static_cast<int>(text.size()) - 1;
    for (int i = 0; i <= last; ++i) {
      const int shade = (i == 0 || i == last)       ? console::kDarkGrey
                        : (i == 1 || i == last - 1) ? console::kLightGrey
                                                    : console::kWhite;
      Put(col + i, row, static_cast<std::uint8_t>(text[i]), shade);
    }
  }
  // startCol is the first cell that takes input. The brackets lie outside it, so a field covers
  // length + 2 columns, from startCol - 1 to startCol + length.
  void Field(int startCol, int row, int length, bool phone) {
    Put(startCol - 1, row, '[', console::kLightGrey);
    for (int offset = 0; offset < length; ++offset) {
      const bool separator =
          phone && (offset == appgen::kFirstSeparatorOffset || offset == appgen::kSecondSeparatorOffset);
      Put(startCol + offset, row, separator ? '.' : kPlaceholder, console::kDarkGrey);
    }
    Put(startCol + length, row, ']', console::kLightGrey);
  }
  // Leaves out column 80, as ScreenRow and the saved file do, so the three can be compared as
  // strings.
  std::string Row(int row) const {
    return std::string(character[row].begin() + 1, character[row].begin() + console::kColumns);  // columns 1 to 79
  }
};

void DrawFrame(ExpectedScreen& screen, const KindCase& kind) {
  // The plain line goes down first, and the coloured cells and the title then replace parts of it.
  // Column 16 is not in the table below and so keeps this dark grey dash. Column 79 is outside the
  // loop and comes from the table alone.
  for (int col = 1; col <= 78; ++col) screen.Put(col, 2, kHorizontal, console::kDarkGrey);
  const std::vector<std::pair<int, std::pair<std::uint8_t, int>>> top = {{1, {213, console::kDarkGrey}},
                                                                         {2, {205, console::kGreen}},
                                                                         {3, {205, console::kGreen}},
                                                                         {4, {kHorizontal, console::kLightGreen}},
                                                                         {5, {kHorizontal, console::kGreen}},
                                                                         {6, {kHorizontal, console::kGreen}},
                                                                         {7, {kPlaceholder, console::kGreen}},
                                                                         {8, {' ', console::kGreen}},
                                                                         {9, {' ', console::kGreen}},
                                                                         {10, {kDot, console::kLightGreen}},
                                                                         {11, {kPlaceholder, console::kLightGreen}},
                                                                         {12, {kHorizontal, console::kLightGreen}},
                                                                         {13, {kHorizontal, console::kGreen}},
                                                                         {14, {kHorizontal, console::kGreen}},
                                                                         {15, {kHorizontal, console::kLightGreen}},
                                                                         {17, {kHorizontal, console::kLightGreen}},
                                                                         {79, {191, console::kDarkGrey}}};
  for (const auto& [col, cell] : top) screen.Put(col, 2, cell.first, cell.second);
  for (std::size_t i = 0; i < kind.title.size(); ++i) {
    const char ch = kind.title[i];
    // The title opens with the eight characters "[VoRTeQ]", indexes 0 to 7. Index 8 is the space
    // after them and shares the light grey of the brackets. Inside the group name capitals are
    // cyan and the small o and e light cyan; everything from index 9 on is cyan.
    const bool bracket = ch == '[' || ch == ']' || i == 8;
    const bool groupName = i < 8;
    const int shade = bracket                    ? console::kLightGrey
                      : !groupName               ? console::kCyan
                      : (ch >= 'A' && ch <= 'Z') ? console::kCyan
                                                 : console::kLightCyan;
    screen.Put(kind.titleCol + static_cast<int>(i), 2, static_cast<std::uint8_t>(ch), shade);
  }
  for (int row = 3; row <= 23; ++row) {
    screen.Put(1, row, kVertical, console::kDarkGrey);
    screen.Put(79, row, kVertical, console::kDarkGrey);
  }
  screen.Shaded(8, 23, "<Ctrl-s or Alt-S> to Save");
  screen.Shaded(40, 23, "<Esc> to Exit");
  screen.Shaded(68, 23, "KS[VoRTeQ]");
  for (int col = 1; col <= 79; ++col) {
    const bool green = (col >= 24 && col <= 26) || col == 28 || (col >= 30 && col <= 35) || col == 39;
    const bool lightGreen = col == 27 || col == 29 || (col >= 36 && col <= 38);
    screen.Put(col, 24, kHorizontal, green ? console::kGreen : lightGreen ? console::kLightGreen : console::kDarkGrey);
  }
  // Changes characters only, so the colours set by the loop above remain. Column 34, for example,
  // becomes a space but is still expected to be green. The first element is spelled std::pair
  // because the element type is deduced from it; the bare braces after it could not supply one.
  for (auto [col, ch] :
       {std::pair{1, 192}, {32, kDot}, {33, kPlaceholder}, {34, ' '}, {35, kDot}, {78, 205}, {79, 190}})
    screen.character[24][col] = static_cast<std::uint8_t>(ch);
}

// Combines two sources: the label texts and rows come from the test's own tables, while the field
// positions come from the walk over the catalogue. A disagreement between them shows up as a
// difference on the screen.
ExpectedScreen DrawExpectedForm(const KindCase& kind, const std::vector<PlacedField>& fields) {
  ExpectedScreen screen;
  DrawFrame(screen, kind);
  screen.Shaded(kRightBlockCol, 4, "Member References:");
  screen.Shaded(kRightBlockCol, 9, "Board References:");
  screen.Shaded(68, 9, "Area Code");
  screen.Shaded(kRightBlockCol, 14, "Comments:");
  for (const LeftLine& line : LeftLines(kind)) screen.Shaded(kLabelCol, line.row, line.text);
  for (const PlacedField& field : fields) screen.Field(field.startCol, field.row, field.length, field.phone);
  return screen;
}

class FormTest : public ::testing::TestWithParam<KindCase> {
 protected:
  // Opens the form and runs it on `keys` until they run out or the program ends.
  int Open(const std::vector<std::uint8_t>& keys) {
    // The whole script is queued before the run starts, because Run gives control back only once
    // the form has ended or the keys are used up.
    for (std::uint8_t key : keys) host.TypeCode(key);
    return ScriptedHost::Run([this] {
      generator.Screen.InitConsole();
      generator.Cursor.Initialise();
      try {
        // Running out of keys is the usual end here, since only the saving test sends a key that
        // finishes the form. The exception is swallowed inside the run, and the screen then shows
        // the state at the moment the form wanted another key.
        generator.RunForm(GetParam().kind);
      } catch (const ScriptExhausted&) {
      }
    });
  }
  Cell At(int col, int row) const { return console::CellAt(generator.Screen.VisiblePage, col, row); }
  std::string ScreenRow(int row) const {
    std::string text;
    for (int col = 1; col < console::kColumns; ++col) text += static_cast<char>(At(col, row).character);
    return text;
  }

  // Declaration order matters from here on: fields is computed from form, and generator is
  // constructed on host. GetParam can be used in these initialisers because GoogleTest sets the
  // parameter before it constructs the fixture.
  const FormDefinition& form = FormOf(GetParam().kind);
  const std::vector<PlacedField> fields = PlaceFields(form);
  ScriptedHost host;
  Generator generator{host};
};

TEST_P(FormTest, CatalogueEntryFitsItsKind) {
  Open({});
  EXPECT_EQ(form.kind, GetParam().kind);
  // Menu rows follow the numeric value of the kind: value 0 sits on row 18 and value 6 on row 24.
  // Renumbering the enumeration would move the menu entries.
  EXPECT_EQ(form.menuRow, 18 + static_cast<int>(GetParam().kind));
  EXPECT_EQ(form.fieldSequence.size(), GetParam().fieldCount);
  // Dropping three characters removes the two placeholder cells and the dash: "\xF9\xF9-ANSi.APP"
  // leaves "ANSi.APP". The comparison is case-sensitive, and CoDER alone has its extension in
  // small letters.
  EXPECT_EQ(std::string(generator.ApplicationFileName.View()), GetParam().fileName.substr(3));
  const auto capitals = std::count_if(form.fieldSequence.begin(), form.fieldSequence.end(), [](const FieldSpec& step) {
    const auto* text = std::get_if<TextFieldSpec>(&step);
    return text != nullptr && text->capitalsOnly;
  });
  // This counts the capitals-only fields; the Enter walk below pins down which one it is, the
  // second in the sequence.
  EXPECT_EQ(capitals, 1);
}

// Every label sits at column 3 followed by one space and its field's "[", on the row the
// walk reaches the field on; lines without a field have no field on their row.
TEST_P(FormTest, LabelsStandBeforeTheirFields) {
  for (const LeftLine& line : LeftLines(GetParam())) {
    std::vector<PlacedField> onRow;
    for (const PlacedField& field : fields)
      if (field.row == line.row && field.startCol < kRightBlockCol) onRow.push_back(field);
    if (!line.hasField) {
      EXPECT_TRUE(onRow.empty()) << line.text;
      continue;
    }
    // An assertion rather than an expectation, because the next line reads element 0.
    ASSERT_EQ(onRow.size(), 1u) << line.text;
    // "Handle" has 6 characters and fills columns 3 to 8, the space is column 9, the bracket
    // column 10, so its field starts at 3 + 6 + 2 = 11.
    EXPECT_EQ(onRow[0].startCol, kLabelCol + static_cast<int>(line.text.size()) + 2) << line.text;
  }
  for (const PlacedField& field : fields) {
    const auto labels = LeftLines(GetParam());
    const bool labelled = std::any_of(labels.begin(), labels.end(),
                                      [&](const LeftLine& line) { return line.row == field.row && line.hasField; });
    if (field.startCol < kRightBlockCol && !labelled) {
      // A left-hand field without a label has its opening bracket in the label column itself,
      // which puts its first cell at column 4.
      EXPECT_EQ(field.startCol, kLabelCol + 1) << "row " << field.row;
    }
  }
}

TEST_P(FormTest, ScreenShowsExactlyTheLayoutOfTheFieldSequence) {
  Open({});
  const ExpectedScreen expected = DrawExpectedForm(GetParam(), fields);
  // Whole rows are compared first so that a failure shows readable text. The cell loop below adds
  // the colours, and the characters of column 80, which these strings leave out.
  for (int row = 1; row <= console::kRows; ++row) EXPECT_EQ(ScreenRow(row), expected.Row(row)) << "row " << row;
  for (int row = 1; row <= console::kRows; ++row) {
    for (int col = 1; col <= console::kColumns; ++col) {
      const Attribute attribute = At(col, row).attribute;
      // The form leaves the first row, the last row and column 80 alone, so these cells must still
      // match the cleared screen in both character and attribute.
      const bool untouched = row == 1 || row == console::kRows || col == console::kColumns;
      if (untouched) {
        EXPECT_EQ(At(col, row), (Cell{' ', kClearedAttribute})) << col << "," << row;
        continue;
      }
      // Background and blinking are checked on spaces as well, where they would be visible even
      // though the foreground is not.
      EXPECT_EQ(console::BackgroundOf(attribute), 0) << col << "," << row;
      EXPECT_FALSE(console::BlinksIn(attribute)) << col << "," << row;
      if (expected.colour[row][col] != kAnyForeground) {
        EXPECT_EQ(console::ForegroundOf(attribute), expected.colour[row][col]) << col << "," << row;
      }
    }
  }
}

// Enter in each field lands the cursor on the next field's first cell; after the last
// comment line the walk starts again at the handle. Capitals are forced in the
// abbreviation field alone.
TEST_P(FormTest, EnterWalksTheFieldsInOrderAndStartsAgain) {
  // The upper bound is inclusive: with 32 fields the rounds run from 0 to 32 presses, and the last
  // one must be back at field 0.
  for (std::size_t enters = 0; enters <= fields.size(); ++enters) {
    // Each round needs its own host and generator, because the walk has to start from a freshly
    // opened form. The fixture's own pair is not used in this test.
    ScriptedHost walkHost;
    Generator walker{walkHost};
    for (std::size_t i = 0; i < enters; ++i) walkHost.TypeCode(console::kKeyEnter);
    ScriptedHost::Run([&] {
      walker.Screen.InitConsole();
      walker.Cursor.Initialise();
      try {
        walker.RunForm(GetParam().kind);
      } catch (const ScriptExhausted&) {
      }
    });
    const PlacedField& next = fields[enters % fields.size()];
    const console::CursorPosition cursor = walker.Screen.Cursor();
    // The outer parentheses are needed: braces do not protect commas from the preprocessor, which
    // would otherwise split the pairs into extra macro arguments.
    EXPECT_EQ((std::pair<int, int>{cursor.col, cursor.row}), (std::pair<int, int>{next.startCol, next.row}))
        << "(column, row) after " << enters << " Enter";
    // Index 1 is the abbreviation field. The flag must be set on arrival there and cleared again
    // on leaving it, for every number of presses.
    EXPECT_EQ(walker.UpperOnly, enters % fields.size() == 1) << "after " << enters << " Enter";
  }
}

TEST_P(FormTest, SavingTheUntouchedFormWritesItsLayout) {
  EXPECT_EQ(Open({console::kKeyCtrlS}), 0);
  // Guards the dereference of begin() below, and also proves that saving wrote a single file.
  ASSERT_EQ(host.files.size(), 1u);
  const auto& [name, bytes] = *host.files.begin();
  EXPECT_EQ(name, GetParam().fileName);
  // Has to hold before the comparison at the end, which takes a range of lines.size() bytes from
  // the start of the file.
  ASSERT_EQ(bytes.size(), kSavedFileSize);
  const ExpectedScreen expected = DrawExpectedForm(GetParam(), fields);
  std::string lines;
  for (int row = 1; row <= console::kRows; ++row) lines += expected.Row(row) + "\r\n";
  // Only characters are compared, since the picture part of the file holds no colours. The blank
  // first and last rows are part of it.
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(lines.size())), lines);
}

// GoogleTest allows only letters and digits in these names, so the titles with their brackets and
// spaces cannot serve.
std::string KindName(const ::testing::TestParamInfo<KindCase>& info) {
  // Indexed by the numeric value of the kind, so the order must match the enumeration. If
  // kKindCount grew without a new name here, the last element would be a null pointer, and
  // building a string from that is undefined.
  static constexpr std::array<const char*, appgen::kKindCount> kNames = {"ANSi", "VGA",     "RiP", "CoDER",
                                                                         "MoD",  "Courier", "DiST"};
  return kNames[static_cast<std::size_t>(info.param.kind)];
}

// Runs each of the five tests once for every entry of Kinds(), 35 in all, under names such as
// AllKinds/FormTest.SavingTheUntouchedFormWritesItsLayout/CoDER.
INSTANTIATE_TEST_SUITE_P(AllKinds, FormTest, ::testing::ValuesIn(Kinds()), KindName);

}  // namespace
