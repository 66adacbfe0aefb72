// The real appgen on a pseudo-terminal: keys as a terminal sends them, from the menu to
// a saved file, which must be byte for byte the file the same keys save on the
// scripted host; the terminal given back as it was found.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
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

constexpr int kExitScreenRow = 15;

// One key: the bytes a terminal sends for it and the PC key code the program reads.
struct Key {
  std::string terminalBytes;
  std::uint8_t code;
  bool extended = false;
};

const Key kUp{"\x1b[A", console::kScanUp, true};
const Key kDown{"\x1b[B", console::kScanDown, true};
const Key kEnterKey{"\r", console::kKeyEnter};
const Key kBackspaceKey{"\x7f", console::kKeyBackspace};
const Key kCtrlSKey{"\x13", console::kKeyCtrlS};
const Key kAltS{"\x1bs", console::kScanAltS, true};  // the Meta prefix, as xterm sends Alt
const Key kEscKey{"\x1b", console::kKeyEscape};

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
  std::string TerminalBytes() const {
    std::string bytes;
    for (const Key& key : keys_) bytes += key.terminalBytes;
    return bytes;
  }
  void TypeInto(ScriptedHost& host) const {
    for (const Key& key : keys_) {
      if (key.extended) {
        host.TypeExtended(key.code);
      } else {
        host.TypeCode(key.code);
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

  // Types the menu keys, waits for the form, then types the form keys; true once the
  // program has ended.
  static bool Drive(TerminalRig& terminal, const KeyScript& menu, const std::string& title, const KeyScript& form) {
    if (!terminal.WaitForText(18, "ANSi.APP")) return false;
    terminal.Type(menu.TerminalBytes());
    if (!terminal.WaitForText(2, title)) return false;
    terminal.Type(form.TerminalBytes());
    return terminal.WaitForExit();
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
  EXPECT_EQ(terminal.Cursor().row, kExitScreenRow);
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
  EXPECT_EQ(terminal.Cursor().row, kExitScreenRow);
}

}  // namespace
