// Both doors under a real BBS and in a real BBS client. ENiGMA½ runs appgen and widescroll
// from its doors menu over both of its links (a pty, and a port the door connects to with
// --connect); a caller at SyncTERM, in its curses mode inside tmux, logs in, opens a door and
// uses it. What SyncTERM shows must be the program's page at each step (appgen's with its
// cursor); a form saved with Alt-S must be in the board's inbox, byte for byte the file the
// same keys save on the scripted host, with the caller's alias from the board's drop file in
// its log line; a caller who drops the line in the middle of a form leaves the inbox empty.
// widescroll's windows are also shown by SyncTERM straight from the door through inetd. The
// peers are installed by hand outside the tree (tests/peers/README.md); where they are
// missing, these tests skip.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "await_condition.h"
#include "enigma_board.h"
#include "generator.h"
#include "key_codes.h"
#include "loopback.h"
#include "peer_location.h"
#include "pictures/wide_picture.h"
#include "renderer_oracle.h"
#include "scratch_directory.h"
#include "screen_expect.h"
#include "scripted_host.h"
#include "syncterm_caller.h"
#include "widescroll.h"

namespace {

using console::ansi::ColourScheme;
using testing_support::ScriptedHost;
using namespace std::chrono_literals;

const peers::BoardCaller kCaller{"Zed", "door-test-99", "Zed Dekker"};

// Texts of the board's own screens (its theme's art and prompts) that say it waits.
constexpr const char* kLoginShown = "PASSW";
constexpr const char* kMenuPromptShown = "cmd:";
// The door's line before appgen's menu, which a key takes away.
constexpr const char* kDoorNoteShown = "Alt-S";
constexpr const char* kBeginKey = " ";
constexpr int kLastWindow = 8;
constexpr const char* kInetd = "/usr/sbin/inetd";
// Long enough for the board to see a dead line and end its door on a busy machine.
constexpr auto kDoorEndBound = 30s;

// A key as the caller's terminal sends it to tmux (which gives it to SyncTERM as that key),
// and the PC key the program reads.
struct Key {
  std::string bytes;
  std::uint8_t code;
  bool extended = false;
};
const Key kEnter{"\r", console::kKeyEnter};
const Key kDown{"\x1b[B", console::kScanDown, true};
const Key kRight{"\x1b[C", console::kScanRight, true};
const Key kLeft{"\x1b[D", console::kScanLeft, true};
const Key kBackspace{"\x7f", console::kKeyBackspace};
const Key kAltS{"\x1bs", console::kScanAltS, true};

class Keys {
 public:
  Keys& Then(const Key& key) {
    keys_.push_back(key);
    return *this;
  }
  Keys& Then(std::string_view text) {
    for (char ch : text) keys_.push_back({std::string(1, ch), static_cast<std::uint8_t>(ch)});
    return *this;
  }
  const std::vector<Key>& All() const { return keys_; }

 private:
  std::vector<Key> keys_;
};

// The scripted host, keeping the page shown each time the program waits for a key.
class PageHost : public ScriptedHost {
 public:
  console::PcKey WaitKey() override {
    pages.push_back(presentedPage);
    cursors.push_back(presentedCursor);
    return ScriptedHost::WaitKey();
  }
  std::vector<console::ScreenImage> pages;
  std::vector<console::CursorPosition> cursors;
};

struct ScriptedRun {
  std::vector<console::ScreenImage> pages;  // before each key
  std::vector<console::CursorPosition> cursors;
  std::vector<std::uint8_t> saved;  // the file saved, if any
  std::string savedName;
};

ScriptedRun RunAppgenOnTheScriptedHost(const Keys& keys) {
  PageHost host;
  for (const Key& key : keys.All()) {
    if (key.extended) {
      host.TypeExtended(key.code);
    } else {
      host.TypeCode(key.code);
    }
  }
  try {
    ScriptedHost::Run([&] { appgen::RunAppgen(host); });
  } catch (const testing_support::ScriptExhausted&) {
    // A form left open, as a caller leaves it who drops the line.
  }
  ScriptedRun run{host.pages, host.cursors, {}, {}};
  if (!host.files.empty()) {
    run.savedName = host.files.begin()->first;
    run.saved = host.files.begin()->second;
  }
  return run;
}

std::string PageDifferences(const rig::TerminalRig& screen, const console::ScreenImage& page) {
  return rig::CompareCells(screen, {1, 1, console::kColumns, console::kRows}, [&](int col, int row) {
    return oracle::ExpectedLook(console::CellAt(page, col, row), ColourScheme::Standard16);
  });
}

// The cells that differ, and the cursor where it is not at `cursor` (when given).
std::string ScreenDifferences(const rig::TerminalRig& screen, const console::ScreenImage& page,
                              std::optional<console::CursorPosition> cursor) {
  std::string differences = PageDifferences(screen, page);
  const rig::CursorState shown = screen.Cursor();
  if (cursor && (shown.col != cursor->col || shown.row != cursor->row))
    differences += "cursor at (" + std::to_string(shown.col) + ", " + std::to_string(shown.row) + ") not (" +
                   std::to_string(cursor->col) + ", " + std::to_string(cursor->row) + ")\n";
  return differences;
}

// Waits for SyncTERM to show the page (with the cursor, when given), and says what differs
// when it does not.
testing::AssertionResult AwaitPage(rig::TerminalRig& screen, const console::ScreenImage& page,
                                   std::optional<console::CursorPosition> cursor = std::nullopt) {
  if (screen.WaitUntil([&] { return ScreenDifferences(screen, page, cursor).empty(); }))
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << ScreenDifferences(screen, page, cursor) << screen.ScreenText();
}

bool Shows(rig::TerminalRig& screen, std::string_view text) {
  return screen.WaitUntil([&] { return screen.ScreenText().find(text) != std::string::npos; });
}

std::vector<std::uint8_t> ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> FilesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  return names;
}

// widescroll's windows from 0 to 8 and back, each equal to its page.
void StepThroughTheWindows(peers::SynctermCaller& caller) {
  rig::TerminalRig& screen = caller.Screen();
  const auto window = [](int at) { return widescroll::ScrollWindows[static_cast<std::size_t>(at)]; };
  ASSERT_TRUE(AwaitPage(screen, window(0)));
  for (int at = 1; at <= kLastWindow; ++at) {
    caller.Press(kRight.bytes);
    ASSERT_TRUE(AwaitPage(screen, window(at))) << "window " << at;
  }
  for (int at = kLastWindow - 1; at >= 0; --at) {
    caller.Press(kLeft.bytes);
    ASSERT_TRUE(AwaitPage(screen, window(at))) << "window " << at;
  }
}

// ENiGMA's two links to a door, each with its doors menu's commands.
struct DoorLink {
  const char* name;
  const char* appgen;
  const char* widescroll;
};
void PrintTo(const DoorLink& link, std::ostream* out) { *out << link.name; }

class BoardDoors : public testing::TestWithParam<DoorLink> {
 protected:
  void SetUp() override {
    if (const std::string missing = peers::EnigmaMissing(); !missing.empty()) GTEST_SKIP() << missing;
    if (const std::string missing = peers::SynctermMissing(); !missing.empty()) GTEST_SKIP() << missing;
    try {
      board_ = std::make_unique<peers::EnigmaBoard>(scratch_.path() / "board", kCaller,
                                                    peers::BoardDoors{APPGEN_BINARY, WIDESCROLL_BINARY});
    } catch (const std::runtime_error& failure) {
      FAIL() << failure.what();
    }
    caller_ = std::make_unique<peers::SynctermCaller>(board_->Port(), scratch_.path() / "home");
  }

  // Logs in and opens the door with `command`; false with the screen when a step does not come.
  testing::AssertionResult OpenDoor(const char* command) {
    rig::TerminalRig& screen = caller_->Screen();
    if (!Shows(screen, kLoginShown)) return testing::AssertionFailure() << "no login screen\n" << Story();
    caller_->Answer(kCaller.alias);
    caller_->Answer(kCaller.password);
    if (!Shows(screen, kMenuPromptShown)) return testing::AssertionFailure() << "no doors menu\n" << Story();
    caller_->Answer(command);
    return testing::AssertionSuccess();
  }

  // Takes away the door's line before appgen's menu, which tells the caller how to save.
  testing::AssertionResult Begin() {
    if (!Shows(caller_->Screen(), kDoorNoteShown)) return testing::AssertionFailure() << "no door note\n" << Story();
    caller_->Press(kBeginKey);
    return testing::AssertionSuccess();
  }

  // Presses each key once SyncTERM shows the page the program showed before it, with its cursor.
  void PressKeysOnThePages(const Keys& keys, const ScriptedRun& run) {
    ASSERT_GE(run.pages.size(), keys.All().size());
    for (std::size_t at = 0; at < keys.All().size(); ++at) {
      ASSERT_TRUE(AwaitPage(caller_->Screen(), run.pages[at], run.cursors[at])) << "before key " << at;
      caller_->Press(keys.All()[at].bytes);
    }
  }

  bool AwaitDoorsEnded(int count) {
    return testing_support::AwaitCondition([&] { return board_->DoorsEnded() >= count; }, kDoorEndBound);
  }

  std::string Story() const { return caller_->Screen().ScreenText() + "\n" + board_->Story(); }

  testing_support::ScratchDirectory scratch_{"bbs_door"};
  std::unique_ptr<peers::EnigmaBoard> board_;
  std::unique_ptr<peers::SynctermCaller> caller_;
};

TEST_P(BoardDoors, AppgenFormSavedWithAltSIsInTheInboxWithTheCallersAlias) {
  const Keys keys = Keys()
                        .Then(kDown)
                        .Then(kDown)
                        .Then(kEnter)
                        .Then("kip sarn")
                        .Then(kEnter)
                        .Then("ks")
                        .Then(kEnter)
                        .Then("MACDONALD")
                        .Then(kBackspace)
                        .Then("d")
                        .Then(kEnter)
                        .Then("5551234567")
                        .Then(kAltS);
  const ScriptedRun expected = RunAppgenOnTheScriptedHost(keys);
  ASSERT_FALSE(expected.saved.empty());
  ASSERT_TRUE(OpenDoor(GetParam().appgen));
  ASSERT_TRUE(Begin());
  PressKeysOnThePages(keys, expected);
  ASSERT_TRUE(AwaitDoorsEnded(1)) << Story();

  std::vector<std::string> stored;
  for (const std::string& name : FilesIn(board_->Inbox()))
    if (name != "inbox.log") stored.push_back(name);
  ASSERT_EQ(stored.size(), 1u) << testing::PrintToString(FilesIn(board_->Inbox())) << Story();
  EXPECT_TRUE(stored.front().starts_with(kCaller.alias)) << stored.front();
  EXPECT_TRUE(stored.front().ends_with(expected.savedName)) << stored.front();
  EXPECT_EQ(ReadWhole(board_->Inbox() / stored.front()), expected.saved);
  const std::vector<std::uint8_t> logBytes = ReadWhole(board_->Inbox() / "inbox.log");
  const std::string log(logBytes.begin(), logBytes.end());
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_NE(log.find("\t" + kCaller.alias + "\t"), std::string::npos) << log;
  EXPECT_NE(log.find("\t" + kCaller.realName + "\t"), std::string::npos) << log;
  EXPECT_NE(log.find(stored.front()), std::string::npos) << log;
}

TEST_P(BoardDoors, WidescrollsNineWindowsThereAndBackEqualThePage) {
  ASSERT_TRUE(OpenDoor(GetParam().widescroll));
  StepThroughTheWindows(*caller_);
}

TEST_P(BoardDoors, ACallerWhoDropsTheLineInTheFormLeavesNothingInTheInbox) {
  const Keys keys = Keys().Then(kEnter).Then("half a for");
  const ScriptedRun expected = RunAppgenOnTheScriptedHost(keys);
  ASSERT_TRUE(OpenDoor(GetParam().appgen));
  ASSERT_TRUE(Begin());
  PressKeysOnThePages(keys, expected);
  ASSERT_TRUE(AwaitPage(caller_->Screen(), expected.pages.back(), expected.cursors.back()));
  caller_->DropTheLine();
  ASSERT_TRUE(AwaitDoorsEnded(1)) << board_->Story();
  EXPECT_EQ(FilesIn(board_->Inbox()), std::vector<std::string>{});
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Enigma, BoardDoors, testing::Values(
    DoorLink{"OverItsPty",    peers::kAppgenOverStdio,  peers::kWidescrollOverStdio},
    DoorLink{"OverItsSocket", peers::kAppgenOverSocket, peers::kWidescrollOverSocket}),
    [](const testing::TestParamInfo<DoorLink>& test) { return std::string(test.param.name); });
// clang-format on

// Straight to the door over telnet, as a sysop serves it from inetd: SyncTERM is the door's
// telnet client, with no BBS in between.
TEST(SynctermThroughInetd, WidescrollsNineWindowsThereAndBackEqualThePage) {
  if (const std::string missing = peers::SynctermMissing(); !missing.empty()) GTEST_SKIP() << missing;
  if (::access(kInetd, X_OK) != 0) GTEST_SKIP() << kInetd << " is not installed";
  testing_support::ScratchDirectory scratch("syncterm_inetd");
  testing_support::PrivateInetd inetd(scratch.path(), WIDESCROLL_BINARY, {"--door"});
  ASSERT_TRUE(inetd.Listening());
  peers::SynctermCaller caller(inetd.Port(), scratch.path() / "home");
  StepThroughTheWindows(caller);
}

}  // namespace
