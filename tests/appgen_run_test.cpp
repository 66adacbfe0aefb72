// Whole runs of appgen on the scripted host: the menu, a form filled in over two passes
// and saved, compared byte for byte with a golden file under tests/fixtures/appgen_run/.
//
// To regenerate the golden files on purpose (after a deliberate change to a form),
// run this test with APPGEN_UPDATE_FIXTURES=1 in the environment, then read the new
// files before committing them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "generator.h"
#include "key_codes.h"
#include "scripted_host.h"

namespace {

using testing_support::ScriptedHost;

// 2087 bytes: 25 lines of 81 and a last piece of 62. The comparison below steps by the same 81.
constexpr std::size_t kSavedFileSize = 25 * 81 + 62;
constexpr int kExitScreenRow = 15;

enum class Arrow { Up, Down };
enum class SaveKey { CtrlS, AltS };

// What one pass types: keys for some fields by their place in the sequence, then Enter.
// A pass stops after `fieldsWalked` fields, so the save key lands inside the next one.
struct Pass {
  // Keys are field numbers counted from 0 at the start of the pass. A field without an entry gets
  // Enter alone.
  std::map<std::size_t, std::string> typed;
  std::size_t fieldsWalked;
};

struct RunCase {
  // Serves as both the test's name and the golden file's, so it must be unique and hold only
  // letters, digits and underscores, as GoogleTest requires.
  std::string name;
  std::vector<Arrow> menuKeys;
  std::vector<Pass> passes;
  // Goes into the field where the last pass stopped, with no Enter after it, so the save happens
  // with that field still being edited. May be empty.
  std::string typedBeforeSave;
  SaveKey saveKey;
  std::string fileName;
};

// Fields in each form. A first pass of exactly this length is expected to bring the form round to
// field 0, where the second pass starts typing over the first one's text.
constexpr std::size_t kCoderFields = 32;
constexpr std::size_t kCourierFields = 31;
constexpr std::size_t kDistFields = 34;
// A string rather than a code, so that it can be joined into the text typed in a field.
const std::string kBackspaceKey(1, static_cast<char>(console::kKeyBackspace));

// The file names show the second pass at work: CoderDownThreeTimes types 'ks' in field 1, then 'q'
// over its first letter, and the file is expected to begin with QS. In DistUpOnce 'd1' becomes DS
// the same way. The menu is entered from its first entry, and one Up from there must reach the
// Dist form.
const std::vector<RunCase>& Runs() {
  // clang-format off
  static const std::vector<RunCase> runs = {
      {"CoderDownThreeTimes",
       {Arrow::Down, Arrow::Down, Arrow::Down},
       {{{{0, "kip sarn"},
          {1, "ks"},
          {2, "MACDONALD"},
          {3, "o'neil"},
          {4, "555x1234567"},
          {5, "800555" + kBackspaceKey + "6000"},
          {6, "ny"},
          {8, "4you"},
          {9, "c++ and pascal"},
          {12, "widescroll"},
          {20, "kip sarn"},
          {21, "212"},
          {25, "hello world, this is a long comment line"}},
         kCoderFields},
        {{{0, "Quill"}, {1, "q"}, {2, "ab"}}, 3}},
       "Z",
       SaveKey::CtrlS,
       "QS-CoDER.app"},
      {"DistUpOnce",
       {Arrow::Up},
       {{{{0, "sysop"},
          {1, "d1"},
          {7, "the hq"},
          {8, "wares and art"},
          {10, "3105551212"},
          {11, "renegade"},
          {12, "999"},
          {17, "14.4k usr"}},
         kDistFields},
        {{{0, "SYSOP" + kBackspaceKey + kBackspaceKey + "x"}, {1, "ds"}}, 2}},
       "",
       SaveKey::AltS,
       "DS-DiST.APP"},
      {"CourierAfterWrappingBothWays",
       {Arrow::Up, Arrow::Up, Arrow::Down, Arrow::Up},
       {{{{0, "rusty"}, {1, "rc"}, {8, "3"}, {10, "i carry the files"}, {11, "from board to board"}}, kCourierFields},
        {{{2, "Ron"}}, 10}},
       "fast",
       SaveKey::CtrlS,
       "RC-CoUR.APP"},
  };
  // clang-format on
  return runs;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in RunCase's namespace. It
// makes failure reports show the name instead of the whole struct.
void PrintTo(const RunCase& run, std::ostream* out) { *out << run.name; }

// Queues every key before the program starts, so a wrong field count does not stop the typing; it
// shifts all later text into other fields.
void TypeRun(ScriptedHost& host, const RunCase& run) {
  for (Arrow arrow : run.menuKeys) host.TypeExtended(arrow == Arrow::Up ? console::kScanUp : console::kScanDown);
  host.TypeCode(console::kKeyEnter);
  for (const Pass& pass : run.passes) {
    for (std::size_t field = 0; field < pass.fieldsWalked; ++field) {
      if (auto typed = pass.typed.find(field); typed != pass.typed.end()) host.Type(typed->second);
      host.TypeCode(console::kKeyEnter);
    }
  }
  host.Type(run.typedBeforeSave);
  if (run.saveKey == SaveKey::CtrlS) {
    host.TypeCode(console::kKeyCtrlS);
  } else {
    host.TypeExtended(console::kScanAltS);
  }
}

// Points into the source tree, so that regenerating rewrites the golden files themselves and not
// copies in a build folder.
std::filesystem::path FixturePath(const RunCase& run) {
  return std::filesystem::path(SOURCE_DIR) / "tests" / "fixtures" / "appgen_run" / (run.name + ".app");
}

std::vector<std::uint8_t> ReadFixture(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as empty, which is why the caller checks first that it
  // exists.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFixture(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class AppgenRunTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(AppgenRunTest, SavedFileMatchesItsGoldenFile) {
  const RunCase& run = GetParam();
  ScriptedHost host;
  TypeRun(host, run);
  EXPECT_EQ(ScriptedHost::Run([&] { appgen::RunAppgen(host); }), 0);
  EXPECT_EQ(host.KeysLeft(), 0u) << "the save key ends the run";
  EXPECT_EQ(host.presentedCursor.row, kExitScreenRow) << "the exit screen follows the save";
  // Must be asserted, since the next line dereferences begin(), which an empty map does not allow.
  ASSERT_EQ(host.files.size(), 1u);
  const auto& [name, bytes] = *host.files.begin();
  EXPECT_EQ(name, run.fileName);
  EXPECT_EQ(bytes.size(), kSavedFileSize);

  const std::filesystem::path fixture = FixturePath(run);
  // Any value counts, even an empty one, as only the variable's presence is tested.
  if (std::getenv("APPGEN_UPDATE_FIXTURES") != nullptr) {
    WriteFixture(fixture, bytes);
    // Leaves the test here, so a file just written is not compared with itself and counted as a
    // pass.
    GTEST_SKIP() << "rewrote " << fixture;
  }
  ASSERT_TRUE(std::filesystem::exists(fixture)) << fixture << " is missing; see the comment at the top";
  const std::vector<std::uint8_t> golden = ReadFixture(fixture);
  // Equal sizes let the loop below use one range for both files.
  ASSERT_EQ(bytes.size(), golden.size());
  for (std::size_t line = 0; line * 81 < golden.size(); ++line) {
    const auto from = static_cast<std::ptrdiff_t>(line * 81);
    const auto to = std::min(from + 81, static_cast<std::ptrdiff_t>(golden.size()));
    EXPECT_EQ(std::string(bytes.begin() + from, bytes.begin() + to),
              std::string(golden.begin() + from, golden.begin() + to))
        << "line " << line + 1;
  }
}

std::string RunName(const ::testing::TestParamInfo<RunCase>& run) { return run.param.name; }

INSTANTIATE_TEST_SUITE_P(FromTheMenu, AppgenRunTest, ::testing::ValuesIn(Runs()), RunName);

// Esc in a field leaves without a file, on the exit screen.
TEST(AppgenRun, EscInAFieldLeavesWithoutSaving) {
  ScriptedHost host;
  // Enter without an arrow key opens the form of the entry the menu starts on.
  host.TypeCode(console::kKeyEnter);
  host.Type("half a handle");
  host.TypeCode(console::kKeyEscape);
  EXPECT_EQ(ScriptedHost::Run([&] { appgen::RunAppgen(host); }), 0);
  // The text was typed but no save key pressed, so nothing may have been written.
  EXPECT_TRUE(host.files.empty());
  EXPECT_EQ(host.presentedCursor.col, 1);
  EXPECT_EQ(host.presentedCursor.row, kExitScreenRow);
}

}  // namespace
