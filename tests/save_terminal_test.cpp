// Saving from the real appgen on a real pseudo-terminal: the file lands in the program's
// working directory, and a failed save prints the run-time error report on standard
// output only after the terminal has been given back.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "scratch_directory.h"
#include "terminal_rig.h"

namespace {

namespace fs = std::filesystem;
using rig::ProcessEvent;
using rig::TerminalRig;

constexpr char kShell[] = "/bin/sh";  // sets a limit for the program, then becomes it

// The way to a save: Enter on the menu's first kind (ANSi) opens its form, and Ctrl-S in
// its first field saves at once, so nothing is typed into the abbreviation cells.
constexpr char kOpenFirstKind[] = "\r";
constexpr char kSaveKey[] = "\x13";
constexpr int kFormTitleRow = 2;
constexpr char kFormTitle[] = "[VoRTeQ] ANSi Artist";
constexpr char kUntypedFileName[] = "\u2219\u2219-ANSi.APP";  // two placeholders, a hyphen, the base name
constexpr std::uintmax_t kSavedFileSize = 25 * 81 + 62;
constexpr char kEarlier[] = "the earlier application\r\n";
constexpr char kReportFile[] = "report";

// A fresh working directory for the program, left again afterwards.
class SaveTerminalTest : public ::testing::Test {
 protected:
  // Starts appgen, opens the form and presses the save key.
  static void OpenFormAndSave(TerminalRig& terminal) {
    ASSERT_TRUE(terminal.WaitUntil([&] { return terminal.TerminalBytes() > 0; })) << terminal.StandardError();
    ASSERT_TRUE(terminal.WaitForQuiet());
    terminal.Type(kOpenFirstKind);
    ASSERT_TRUE(terminal.WaitForText(kFormTitleRow, kFormTitle)) << terminal.ScreenText();
    terminal.Type(kSaveKey);
    ASSERT_TRUE(terminal.WaitForExit()) << terminal.ScreenText();
  }

  static bool ExitedWith(const TerminalRig& terminal, int status) {
    const auto ending = terminal.Ending();
    return ending && ending->kind == ProcessEvent::Kind::Exited && ending->value == status;
  }

  static std::string Contents(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  static std::size_t EntryCount() {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator("."), fs::directory_iterator()));
  }

 private:
  testing_support::ScratchDirectory scratch_{"save_terminal"};
  testing_support::WorkingDirectory inside_{scratch_.path()};
};

TEST_F(SaveTerminalTest, SavesTheFormIntoTheWorkingDirectory) {
  TerminalRig terminal(rig::LaunchOptions{{APPGEN_BINARY}, {}, {}});
  OpenFormAndSave(terminal);
  EXPECT_TRUE(ExitedWith(terminal, 0)) << terminal.StandardError();
  EXPECT_EQ(terminal.StandardOutput(), "");
  ASSERT_EQ(fs::file_size(kUntypedFileName), kSavedFileSize);
  const std::string titleRow = Contents(kUntypedFileName).substr(81, 81);
  EXPECT_NE(titleRow.find(kFormTitle), std::string::npos) << titleRow;
  EXPECT_EQ(EntryCount(), 1u);
}

// Each failure leaves the earlier file as it was and nothing else behind.
TEST_F(SaveTerminalTest, AFailedSaveReportsOnStandardOutputAfterTheTerminalIsRestored) {
  struct Case {
    const char* what;
    bool readOnlyTarget;
    const char* shellSetUp;
    const char* output;  // where standard output goes, when not to the rig
    const char* report;
    int exitStatus;
  };
  // clang-format off
  const Case cases[] = {
      {"read-only target",        true,  "",             "",          "Runtime error 005 at 0001:0042.\r\n", 5},
      {"file-size limit reached", false, "ulimit -f 0; ", "",          "Runtime error 101 at 0001:00A7.\r\n", 101},
      // The report's own write meets the limit: it fails, and the program still ends
      // with the report's number rather than being killed by SIGXFSZ.
      {"file-size limit, standard output a file", false, "ulimit -f 0; ", kReportFile, "", 101},
  };
  // clang-format on
  for (const Case& c : cases) {
    std::ofstream(kUntypedFileName, std::ios::binary) << kEarlier;
    if (c.readOnlyTarget)
      fs::permissions(kUntypedFileName, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    std::string command = std::string(c.shellSetUp) + "exec " + APPGEN_BINARY;
    if (*c.output != '\0') command += std::string(" >") + c.output;
    TerminalRig terminal(rig::LaunchOptions{{kShell, "-c", command}, {}, {}});
    OpenFormAndSave(terminal);
    EXPECT_TRUE(ExitedWith(terminal, c.exitStatus)) << c.what << "\n" << terminal.StandardError();
    if (*c.output != '\0') {
      EXPECT_EQ(Contents(c.output), "") << c.what << ": nothing fits in a file under a limit of 0";
      fs::remove(c.output);
    } else {
      EXPECT_EQ(terminal.StandardOutput(), c.report) << c.what;
      const auto& atReport = terminal.AtFirstStandardOutput();
      ASSERT_TRUE(atReport.has_value()) << c.what;
      EXPECT_EQ(rig::SettingsDifference(terminal.SettingsAtStart(), atReport->terminalSettings), "") << c.what;
      EXPECT_TRUE(atReport->cursorVisible) << c.what << ": the report came before the cursor was given back";
    }
    EXPECT_EQ(Contents(kUntypedFileName), kEarlier) << c.what;
    EXPECT_EQ(EntryCount(), 1u) << c.what;
    fs::remove(kUntypedFileName);
  }
}

}  // namespace
