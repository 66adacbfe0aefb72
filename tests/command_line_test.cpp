// The command line both programs take: --help and --version answer on standard output
// without touching the terminal, anything else is refused with status 2, and a
// terminal that says it cannot show them (TERM=dumb) is refused with status 1.
#include "command_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "await_condition.h"
#include "terminal_rig.h"

namespace {

using rig::ProcessEvent;
using rig::TerminalRig;

constexpr int kBadArgumentStatus = 2;
constexpr int kCannotStartStatus = 1;

// --- The option table ---------------------------------------------------------------

struct ParseCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits or underscores.
  const char* name;
  // Without the program's name in front: the parser is handed these words alone.
  std::vector<std::string> arguments;
  bool help;
  bool version;
  const char* unknown;  // null: every argument was an option
};

class ParseCommandLineTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseCommandLineTest, KnowsItsOptionsAndNamesTheFirstStranger) {
  // A copy, because the parser takes char* and the parameter is const.
  std::vector<std::string> strings = GetParam().arguments;
  std::vector<char*> pointers;
  // The loop variable must be a reference: the pointers lead into `strings`, which then stays
  // unchanged until the checks are done.
  for (std::string& text : strings) pointers.push_back(text.data());
  const launcher::ParsedCommandLine parsed = launcher::ParseCommandLine(pointers);
  EXPECT_EQ(parsed.options.help, GetParam().help);
  EXPECT_EQ(parsed.options.version, GetParam().version);
  // Null and "" mean different things here: null expects no stranger at all, while the
  // EmptyArgument row expects the empty argument itself to be reported.
  if (GetParam().unknown == nullptr) {
    // The message is evaluated only when the check fails, which is when `unknown` holds a value to
    // dereference.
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
    // The binary goes first as argv[0]. `arguments` is the method's own copy, so the caller's
    // list, which the tests read again afterwards, is unchanged.
    arguments.insert(arguments.begin(), GetParam().binary);
    // A further Run replaces the rig, so a reference returned by an earlier one is dead from here
    // on.
    terminal_ = std::make_unique<TerminalRig>(rig::LaunchOptions{arguments, {80, 25}, environment});
    // EXPECT and not ASSERT, which could not return from a method with a result. After a timeout
    // the caller still gets the rig.
    EXPECT_TRUE(terminal_->WaitForExit()) << terminal_->ScreenText();
    return *terminal_;
  }

  std::string Name() const { return GetParam().name; }

 private:
  std::unique_ptr<TerminalRig> terminal_;
};

// Gives -1 for a program still running or ended in some way other than exiting. No exit status is
// negative, so such an ending fails any comparison with an expected one.
int ExitStatus(const TerminalRig& terminal) {
  if (!terminal.Ending() || terminal.Ending()->kind != ProcessEvent::Kind::Exited) return -1;
  return terminal.Ending()->value;
}

// The first newline must also be the last character: "a\n" passes (1 == 1), "a" and "a\nb\n" do
// not. The test for empty comes first because size() - 1 would wrap round to npos there and equal
// the failed find.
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
  // Searching backwards from position 0 can match only at the start, so this asks whether the text
  // begins with, say, "Usage: appgen ".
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
  // The refused argument stands last in each list, so back() is the word the complaint must name.
  // The list with --help in front shows that a stranger after it still wins: status 2 and no usage
  // on standard output.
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
  // Builds its own rig because Run waits for the program to end, and this one stays up until a key
  // comes. The nullopt takes TERM out of the environment.
  TerminalRig terminal({{GetParam().binary}, {80, 25}, {{"TERM", std::nullopt}}});
  // The hidden cursor is the sign that the program has taken over the screen; Esc is typed only
  // after that and once output has settled.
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

// --- Break signals in the first moments ------------------------------------------------

// The program is held at a known point of its first moments, before any host: writing its
// version to a full pipe. A break signal there ends it with the break status, as it would
// later; the signal's default action (143 for SIGTERM, a core for SIGQUIT) is never taken.
class BreakSignalBeforeAnyHost : public testing::TestWithParam<int> {};

constexpr int kBreakStatus = 255;
constexpr std::chrono::milliseconds kWritingWait{10000};

// The process is inside write(2) on its standard output.
bool WritesStandardOutput(pid_t process) {
  std::ifstream call("/proc/" + std::to_string(process) + "/syscall");
  long number = -1;
  std::string fd;
  call >> number >> fd;
  return number == SYS_write && fd == "0x1";
}

bool AwaitWritingStandardOutput(pid_t process) {
  return testing_support::AwaitCondition([&] { return WritesStandardOutput(process); }, kWritingWait);
}

// A pipe that holds nothing more: the next write to it waits for a reader.
void FillPipe(int writeEnd) {
  const int flags = fcntl(writeEnd, F_GETFL);
  // Without O_NONBLOCK the write that finds the pipe full would hang the test; with it, that write
  // returns -1 and ends the loop.
  fcntl(writeEnd, F_SETFL, flags | O_NONBLOCK);
  const std::string chunk(4096, 'x');
  while (write(writeEnd, chunk.data(), chunk.size()) > 0) {
  }
  // The flags belong to the open pipe end, which the child shares through dup2. Left non-blocking,
  // the program's write would fail at once instead of waiting.
  fcntl(writeEnd, F_SETFL, flags);
}

TEST_P(BreakSignalBeforeAnyHost, EndsWithTheBreakStatus) {
  int output[2];
  // Close-on-exec drops both original descriptors in the program; the copy dup2 makes on standard
  // output does not carry the flag and stays open.
  ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
  FillPipe(output[1]);
  const pid_t program = fork();
  ASSERT_GE(program, 0);
  if (program == 0) {
    dup2(output[1], STDOUT_FILENO);
    execl(APPGEN_BINARY, "appgen", "--version", static_cast<char*>(nullptr));
    // Reached only if execl fails. _exit leaves without running the test process's own exit
    // handlers in the child.
    _exit(127);
  }
  close(output[1]);
  const bool writing = AwaitWritingStandardOutput(program);
  // A program that never reached the write is killed outright, so that waitpid below cannot wait
  // for ever.
  kill(program, writing ? GetParam() : SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(program, &status, 0), program);
  // The read end stays open until the program has ended: with no reader left, the blocked write
  // would end with SIGPIPE or an error instead of the signal under test.
  close(output[0]);
  // Checked only after the child is reaped and the pipe closed, so a failure leaves neither
  // behind.
  ASSERT_TRUE(writing) << "never wrote its version";
  // Tells an exit with 255 apart from death by the signal, which has no exit status to read.
  ASSERT_TRUE(WIFEXITED(status)) << "killed by " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), kBreakStatus);
}

INSTANTIATE_TEST_SUITE_P(EveryBreakSignal, BreakSignalBeforeAnyHost, testing::Values(SIGTERM, SIGINT, SIGHUP, SIGQUIT),
                         [](const testing::TestParamInfo<int>& test) { return std::string(sigabbrev_np(test.param)); });

}  // namespace
