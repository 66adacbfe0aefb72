// The command line both programs take: --help and --version answer on standard output
// without touching the terminal, anything else is refused with status 2, and a
// terminal that says it cannot show them (TERM=dumb) is refused with status 1.
#include "command_line.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "terminal_rig.h"

namespace {

using rig::ProcessEvent;
using rig::TerminalRig;

constexpr int kBadArgumentStatus = 2;
constexpr int kCannotStartStatus = 1;

// --- The option table ---------------------------------------------------------------

struct ParseCase {
  const char* name;
  std::vector<std::string> arguments;
  bool help;
  bool version;
  const char* unknown;  // null: every argument was an option
};

class ParseCommandLineTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseCommandLineTest, KnowsItsOptionsAndNamesTheFirstStranger) {
  std::vector<std::string> strings = GetParam().arguments;
  std::vector<char*> pointers;
  for (std::string& text : strings) pointers.push_back(text.data());
  const launcher::ParsedCommandLine parsed = launcher::ParseCommandLine(pointers);
  EXPECT_EQ(parsed.options.help, GetParam().help);
  EXPECT_EQ(parsed.options.version, GetParam().version);
  if (GetParam().unknown == nullptr) {
    EXPECT_FALSE(parsed.unknown.has_value()) << *parsed.unknown;
  } else {
    ASSERT_TRUE(parsed.unknown.has_value());
    EXPECT_EQ(*parsed.unknown, GetParam().unknown);
  }
}

// clang-format off
const ParseCase kParseCases[] = {
    {"Nothing",          {},                        false, false, nullptr},
    {"Help",             {"--help"},                true,  false, nullptr},
    {"Version",          {"--version"},             false, true,  nullptr},
    {"Both",             {"--version", "--help"},   true,  true,  nullptr},
    {"ShortFormIsNoOption", {"-h"},                 false, false, "-h"},
    {"LongerName",       {"--helpme"},              false, false, "--helpme"},
    {"AfterAnOption",    {"--help", "menu"},        true,  false, "menu"},
    {"EmptyArgument",    {""},                      false, false, ""},
    {"HostOptions",      {"--window", "--terminal"}, false, false, nullptr},
    {"HostOptionTypo",   {"--windows"},             false, false, "--windows"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Arguments, ParseCommandLineTest, testing::ValuesIn(kParseCases),
                         [](const testing::TestParamInfo<ParseCase>& test) { return std::string(test.param.name); });

// --- The real programs ----------------------------------------------------------------

struct Program {
  const char* name;
  const char* binary;
};

const std::array<Program, 2> kPrograms = {{{"appgen", APPGEN_BINARY}, {"widescroll", WIDESCROLL_BINARY}}};

class ProgramCommandLine : public testing::TestWithParam<Program> {
 protected:
  // Runs the program with `arguments` on the rig's terminal and waits for its end.
  TerminalRig& Run(std::vector<std::string> arguments, rig::EnvironmentChanges environment = {}) {
    arguments.insert(arguments.begin(), GetParam().binary);
    terminal_ = std::make_unique<TerminalRig>(rig::LaunchOptions{arguments, {80, 25}, environment});
    EXPECT_TRUE(terminal_->WaitForExit()) << terminal_->ScreenText();
    return *terminal_;
  }

  std::string Name() const { return GetParam().name; }

 private:
  std::unique_ptr<TerminalRig> terminal_;
};

int ExitStatus(const TerminalRig& terminal) {
  if (!terminal.Ending() || terminal.Ending()->kind != ProcessEvent::Kind::Exited) return -1;
  return terminal.Ending()->value;
}

bool IsOneLine(const std::string& text) { return !text.empty() && text.find('\n') == text.size() - 1; }

// Nothing reached the terminal and its settings are those it had.
void ExpectTerminalUntouched(const TerminalRig& terminal) {
  EXPECT_EQ(terminal.TerminalBytes(), 0u) << terminal.ScreenText();
  EXPECT_EQ(rig::SettingsDifference(terminal.SettingsAtStart(), terminal.SettingsNow()), "");
}

TEST_P(ProgramCommandLine, HelpPrintsTheUsageOnStandardOutputAndLeavesTheTerminalAlone) {
  const TerminalRig& terminal = Run({"--help"});
  EXPECT_EQ(ExitStatus(terminal), 0);
  ExpectTerminalUntouched(terminal);
  EXPECT_EQ(terminal.StandardError(), "");
  const std::string& usage = terminal.StandardOutput();
  EXPECT_EQ(usage.rfind("Usage: " + Name() + " ", 0), 0u) << usage;
  for (const char* part : {"Keys", "Esc", "File", "Exit status", "255"})
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  EXPECT_NE(usage.find("man " + Name()), std::string::npos) << usage;
}

TEST_P(ProgramCommandLine, VersionPrintsTheNameAndTheProjectsVersion) {
  const TerminalRig& terminal = Run({"--version"});
  EXPECT_EQ(ExitStatus(terminal), 0);
  ExpectTerminalUntouched(terminal);
  EXPECT_EQ(terminal.StandardOutput(), Name() + " " + PROJECT_VERSION + "\n");
}

TEST_P(ProgramCommandLine, AnyOtherArgumentIsOneLineOnStandardErrorAndStatusTwo) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-h"}, {"--verbose"}, {"KS"}, {"--help", "extra"}}) {
    const TerminalRig& terminal = Run(arguments);
    EXPECT_EQ(ExitStatus(terminal), kBadArgumentStatus) << arguments.back();
    ExpectTerminalUntouched(terminal);
    EXPECT_EQ(terminal.StandardOutput(), "");
    const std::string& complaint = terminal.StandardError();
    EXPECT_TRUE(IsOneLine(complaint)) << complaint;
    EXPECT_NE(complaint.find(arguments.back()), std::string::npos) << complaint;
    EXPECT_NE(complaint.find(Name() + " --help"), std::string::npos) << complaint;
  }
}

TEST_P(ProgramCommandLine, ADumbTerminalIsRefusedInOneLineWithStatusOne) {
  const TerminalRig& terminal = Run({}, {{"TERM", "dumb"}});
  EXPECT_EQ(ExitStatus(terminal), kCannotStartStatus);
  ExpectTerminalUntouched(terminal);
  EXPECT_EQ(terminal.StandardOutput(), "");
  EXPECT_TRUE(IsOneLine(terminal.StandardError())) << terminal.StandardError();
  EXPECT_NE(terminal.StandardError().find("TERM=dumb"), std::string::npos) << terminal.StandardError();
}

TEST_P(ProgramCommandLine, WithTermUnsetItRunsAsUsual) {
  TerminalRig terminal({{GetParam().binary}, {80, 25}, {{"TERM", std::nullopt}}});
  ASSERT_TRUE(terminal.WaitUntil([&] { return terminal.Cursor().visible == false; })) << terminal.ScreenText();
  ASSERT_TRUE(terminal.WaitForQuiet());
  EXPECT_FALSE(terminal.Ending().has_value());
  terminal.Type("\x1b");
  ASSERT_TRUE(terminal.WaitForExit());
  EXPECT_EQ(ExitStatus(terminal), 0);
  EXPECT_EQ(terminal.StandardError(), "");
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, ProgramCommandLine, testing::ValuesIn(kPrograms),
                         [](const testing::TestParamInfo<Program>& test) { return std::string(test.param.name); });

}  // namespace
