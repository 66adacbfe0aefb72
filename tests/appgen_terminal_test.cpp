// The real appgen on a pseudo-terminal: keys as a terminal sends them, from the menu to
// a saved file, which must be byte for byte the file the same keys save on the
// scripted host; the terminal given back as it was found.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "generator.h"
#include "key_codes.h"
#include "scripted_host.h"
#include "terminal_rig.h"

namespace {

using rig::ProcessEvent;
using rig::TerminalRig;
using testing_support::ScriptedHost;
using namespace std::chrono_literals;

// The exit screen leaves the cursor on row 15; the shell gets the line below.
constexpr int kShellRowAfterExitScreen = 16;
constexpr int kBreakStatus = 255;
// A remote login's round trip, as the terminal's replies take it.
constexpr rig::Duration kSlowLinkRoundTrip = 100ms;
// Longer than any Esc deadline: whatever the link, the bytes before it were cut short.
constexpr rig::Duration kPastEveryDeadline = 600ms;

// One key: the bytes a terminal sends for it and the PC key code the program reads;
// bytes that give no key have no code. A pause is a key without bytes.
struct Key {
  std::string terminalBytes;
  std::optional<std::uint8_t> code;
  bool extended = false;
  rig::Duration pauseBefore{0};
};

const Key kUp{"\x1b[A", console::kScanUp, true};
const Key kDown{"\x1b[B", console::kScanDown, true};
const Key kEnterKey{"\r", console::kKeyEnter};
const Key kBackspaceKey{"\x7f", console::kKeyBackspace};
const Key kCtrlSKey{"\x13", console::kKeyCtrlS};
const Key kAltS{"\x1bs", console::kScanAltS, true};  // the Meta prefix, as xterm sends Alt
const Key kEscKey{"\x1b", console::kKeyEscape};
const Key kAltP{"\x1bP", 25, true};  // also what opens a terminal's reply string (DCS)
const Key kBreakKey{"\x1c", std::nullopt};

std::vector<Key> Typed(std::string_view text) {
  std::vector<Key> keys;
  for (char ch : text) keys.push_back({std::string(1, ch), static_cast<std::uint8_t>(ch)});
  return keys;
}

class KeyScript {
 public:
  KeyScript& Then(const Key& key) {
    keys_.push_back(key);
    return *this;
  }
  KeyScript& Then(std::string_view text) {
    for (const Key& key : Typed(text)) keys_.push_back(key);
    return *this;
  }
  KeyScript& Pause(rig::Duration gap) {
    keys_.push_back({"", std::nullopt, false, gap});
    return *this;
  }
  // The key's bytes in two writes `gap` apart, split before byte `at`, as a slow link
  // delivers them.
  KeyScript& ThenSplit(const Key& key, std::size_t at, rig::Duration gap) {
    keys_.push_back({key.terminalBytes.substr(0, at), std::nullopt});
    Pause(gap);
    keys_.push_back({key.terminalBytes.substr(at), key.code, key.extended});
    return *this;
  }
  // As a terminal sends the keys: one write between pauses.
  void TypeInto(TerminalRig& terminal) const {
    std::string bytes;
    for (const Key& key : keys_) {
      if (key.pauseBefore > rig::Duration{0}) {
        terminal.Type(bytes);
        bytes.clear();
        terminal.WaitUntil([] { return false; }, key.pauseBefore);
      }
      bytes += key.terminalBytes;
    }
    terminal.Type(bytes);
  }
  void TypeInto(ScriptedHost& host) const {
    for (const Key& key : keys_) {
      if (!key.code) continue;
      if (key.extended) {
        host.TypeExtended(*key.code);
      } else {
        host.TypeCode(*key.code);
      }
    }
  }

 private:
  std::vector<Key> keys_;
};

// Runs the test in a fresh directory, which the program inherits as its current one.
class AppgenTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = "appgen_terminal_" + std::to_string(::getpid()) + "_" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    directory_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(directory_);
    std::filesystem::create_directories(directory_);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(directory_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(directory_);
  }

  static rig::LaunchOptions Appgen() {
    rig::LaunchOptions options;
    options.argv = {APPGEN_BINARY};
    return options;
  }

  // Types the menu keys, waits for the form and for the terminal's replies to reach
  // the program (as a user on a slow link sees the form only after them), then types
  // the form keys; true once the program has ended.
  static bool Drive(TerminalRig& terminal, const KeyScript& menu, const std::string& title, const KeyScript& form) {
    if (!terminal.WaitForText(18, "ANSi.APP")) return false;
    menu.TypeInto(terminal);
    if (!terminal.WaitForText(2, title)) return false;
    if (!terminal.WaitUntil([&] { return terminal.RepliesOnTheWay() == 0; })) return false;
    form.TypeInto(terminal);
    return terminal.WaitForExit();
  }

  // Drives the form of the first kind, then expects it saved as KS-ANSi.APP with the
  // same keys as on the scripted host.
  void ExpectSavedAsOnTheScriptedHost(rig::LaunchOptions options, const KeyScript& form) {
    const KeyScript menu = KeyScript().Then(kEnterKey);
    TerminalRig terminal(std::move(options));
    ASSERT_TRUE(Drive(terminal, menu, "[VoRTeQ] ANSi Artist", form)) << terminal.ScreenText();
    ExpectEndedWellAndRestored(terminal);
    ASSERT_EQ(FilesHere(), std::vector<std::string>{"KS-ANSi.APP"}) << terminal.ScreenText();
    EXPECT_EQ(ReadSaved("KS-ANSi.APP"), SavedOnTheScriptedHost(menu, form));
  }

  static std::vector<std::uint8_t> SavedOnTheScriptedHost(const KeyScript& menu, const KeyScript& form) {
    ScriptedHost host;
    menu.TypeInto(host);
    form.TypeInto(host);
    ScriptedHost::Run([&] { appgen::RunAppgen(host); });
    return host.files.empty() ? std::vector<std::uint8_t>{} : host.files.begin()->second;
  }

  std::vector<std::uint8_t> ReadSaved(const std::string& name) const {
    std::ifstream in(directory_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::vector<std::string> FilesHere() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory_)) names.push_back(entry.path().filename());
    return names;
  }

  static void ExpectEndedWellAndRestored(const TerminalRig& terminal) {
    const auto ending = terminal.Ending();
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->kind, ProcessEvent::Kind::Exited);
    EXPECT_EQ(ending->value, 0);
    EXPECT_EQ(rig::SettingsDifference(terminal.SettingsAtStart(), terminal.SettingsNow()), "");
    EXPECT_TRUE(terminal.Cursor().visible);
    EXPECT_NE(terminal.Modes().LastAction(rig::kAutowrapMode), rig::ModeAction::Reset);
    EXPECT_EQ(terminal.Modes().KittyStackDepth(), 0);
    EXPECT_EQ(terminal.StandardOutput(), "");
  }

  std::filesystem::path directory_;
  std::filesystem::path previous_;
};

TEST_F(AppgenTerminalTest, CtrlSSavesTheFormFilledInFromTheMenu) {
  const KeyScript menu = KeyScript().Then(kDown).Then(kDown).Then(kEnterKey);
  const KeyScript form = KeyScript()
                             .Then("kip sarn")
                             .Then(kEnterKey)
                             .Then("ks")
                             .Then(kEnterKey)
                             .Then("MACDONALD")
                             .Then(kEnterKey)
                             .Then("o'neil")
                             .Then(kEnterKey)
                             .Then("5551234567")
                             .Then(kEnterKey)
                             .Then("80x0")
                             .Then(kBackspaceKey)
                             .Then("9")
                             .Then(kEnterKey)
                             .Then("ny")
                             .Then(kCtrlSKey);
  TerminalRig terminal(Appgen());
  ASSERT_TRUE(Drive(terminal, menu, "[VoRTeQ] RiP Artist", form)) << terminal.ScreenText();
  ExpectEndedWellAndRestored(terminal);
  ASSERT_EQ(FilesHere(), std::vector<std::string>{"KS-RiP.APP"});
  EXPECT_EQ(ReadSaved("KS-RiP.APP"), SavedOnTheScriptedHost(menu, form));
  EXPECT_EQ(terminal.Cursor().col, 1);
  EXPECT_EQ(terminal.Cursor().row, kShellRowAfterExitScreen);
}

TEST_F(AppgenTerminalTest, AltSAsMetaPrefixSavesTheFormReachedUpwards) {
  const KeyScript menu = KeyScript().Then(kUp).Then(kEnterKey);
  const KeyScript form = KeyScript().Then("sysop").Then(kEnterKey).Then("d1").Then(kEnterKey).Then("rene").Then(kAltS);
  TerminalRig terminal(Appgen());
  ASSERT_TRUE(Drive(terminal, menu, "[VoRTeQ] Distrobution Site", form)) << terminal.ScreenText();
  ExpectEndedWellAndRestored(terminal);
  ASSERT_EQ(FilesHere(), std::vector<std::string>{"D1-DiST.APP"});
  EXPECT_EQ(ReadSaved("D1-DiST.APP"), SavedOnTheScriptedHost(menu, form));
}

TEST_F(AppgenTerminalTest, EscInAFieldShowsTheExitScreenWithoutSaving) {
  const KeyScript menu = KeyScript().Then(kEnterKey);
  const KeyScript form = KeyScript().Then("half a handle").Then(kEscKey);
  TerminalRig terminal(Appgen());
  ASSERT_TRUE(Drive(terminal, menu, "[VoRTeQ] ANSi Artist", form)) << terminal.ScreenText();
  ExpectEndedWellAndRestored(terminal);
  EXPECT_TRUE(FilesHere().empty());
  EXPECT_NE(terminal.RowText(9).find("Upload your application"), std::string::npos) << terminal.ScreenText();
  EXPECT_EQ(terminal.Cursor().col, 1);
  EXPECT_EQ(terminal.Cursor().row, kShellRowAfterExitScreen);
}

// --- Keys that are not Esc ----------------------------------------------------------

// Alt with a key the PC has no Alt code for, as xterm, VTE and tmux send it: the key
// itself (a field takes some and ignores others), and never the Esc that would close
// the form unsaved.
TEST_F(AppgenTerminalTest, AltWithAKeyWithoutAPcCodeIsThatKeyAndTheFormStaysOpen) {
  KeyScript form = KeyScript().Then("ab");
  for (const char key : std::string(".,;'/\\` ]_^[")) {
    form.Then(Key{std::string("\x1b") + key, static_cast<std::uint8_t>(key)});
  }
  ExpectSavedAsOnTheScriptedHost(Appgen(), form.Then(kEnterKey).Then("ks").Then(kCtrlSKey));
}

// Over a link whose round trip is 100 ms, an arrow whose bytes arrive 45 to 150 ms apart
// is still the arrow: in a field it types the character of its scan code.
TEST_F(AppgenTerminalTest, OnASlowLinkAnArrowSplitUpTo150MsIsStillTheArrow) {
  rig::LaunchOptions options = Appgen();
  options.replyDelay = kSlowLinkRoundTrip;
  const KeyScript form = KeyScript()
                             .Then("ab")
                             .ThenSplit(kUp, 1, 45ms)
                             .ThenSplit(kDown, 2, 100ms)
                             .ThenSplit(kUp, 1, 150ms)
                             .Then(kEnterKey)
                             .Then("ks")
                             .Then(kCtrlSKey);
  ExpectSavedAsOnTheScriptedHost(options, form);
}

TEST_F(AppgenTerminalTest, OnASlowLinkABareEscStillShowsTheExitScreen) {
  rig::LaunchOptions options = Appgen();
  options.replyDelay = kSlowLinkRoundTrip;
  TerminalRig terminal(options);
  ASSERT_TRUE(
      Drive(terminal, KeyScript().Then(kEnterKey), "[VoRTeQ] ANSi Artist", KeyScript().Then("ab").Then(kEscKey)))
      << terminal.ScreenText();
  ExpectEndedWellAndRestored(terminal);
  EXPECT_TRUE(FilesHere().empty());
  EXPECT_NE(terminal.RowText(9).find("Upload your application"), std::string::npos) << terminal.ScreenText();
}

// Bytes that stop in the middle of a sequence for longer than any deadline: ESC [ alone
// is [, a sequence with parameters is dropped, and what comes later is typed.
TEST_F(AppgenTerminalTest, ASequenceCutShortNeverClosesTheForm) {
  const KeyScript form = KeyScript()
                             .Then("ab")
                             .Then(Key{"\x1b[", '['})
                             .Pause(kPastEveryDeadline)
                             .Then("A")
                             .Then(Key{"\x1b[1;", std::nullopt})
                             .Pause(kPastEveryDeadline)
                             .Then("5B")
                             .Then(kEnterKey)
                             .Then("ks")
                             .Then(kCtrlSKey);
  ExpectSavedAsOnTheScriptedHost(Appgen(), form);
}

// --- String introducers from the keyboard ------------------------------------------------

// Alt-P, Alt-] and Alt-_ send what opens a terminal's reply string. No reply is awaited
// while the user types, so they are keys, and the letters and Ctrl-S after them act.
TEST_F(AppgenTerminalTest, AltPAndTheOtherStringIntroducersAreKeysAndCtrlSAfterThemSaves) {
  const KeyScript form = KeyScript()
                             .Then("ab")
                             .Then(kAltP)
                             .Then("cd")
                             .Then(Key{"\x1b]", ']'})
                             .Then("e")
                             .Then(Key{"\x1b_", '_'})
                             .Then("f")
                             .Then(kEnterKey)
                             .Then("ks")
                             .Then(kCtrlSKey);
  ExpectSavedAsOnTheScriptedHost(Appgen(), form);
}

// The break key 5 ms after what opens a string ends the program: in a form, and in the
// menu while the start-up replies are still on their way, when a string is read as one.
TEST_F(AppgenTerminalTest, TheBreakKeyFiveMsAfterAnOpenStringEndsTheProgram) {
  for (const rig::Duration replyDelay : {rig::Duration{0}, 3 * kPastEveryDeadline}) {
    rig::LaunchOptions options = Appgen();
    options.replyDelay = replyDelay;
    TerminalRig terminal(options);
    ASSERT_TRUE(terminal.WaitForText(18, "ANSi.APP")) << terminal.ScreenText();
    KeyScript().Then(Key{"\x1bP", std::nullopt}).Pause(5ms).Then(kBreakKey).TypeInto(terminal);
    ASSERT_TRUE(terminal.WaitForExit()) << terminal.ScreenText();
    ASSERT_TRUE(terminal.Ending());
    EXPECT_EQ(terminal.Ending()->kind, ProcessEvent::Kind::Exited);
    EXPECT_EQ(terminal.Ending()->value, kBreakStatus) << "reply delay " << replyDelay.count() << " ms";
    EXPECT_TRUE(FilesHere().empty());
  }
}

}  // namespace
