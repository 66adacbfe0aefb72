// The door where a BBS runs its doors on a pty and passes no socket (ENiGMA½'s stdio doors:
// door32.sys with comm type 2 and handle -1, or 0 as other BBSes write it): the tty is the
// caller's link, and the door runs there as on a socket. With standard input a pipe the same
// drop file is refused (door_test.cpp's refusals).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "scratch_directory.h"
#include "terminal_rig.h"

namespace {

constexpr const char* kNote = "Press a key to begin.";
constexpr const char* kBeginKey = " ";
constexpr const char* kEsc = "\x1b";

std::string Door32WithHandle(const std::string& handle) {
  return "2\r\n" + handle + "\r\n115200\r\nA BBS\r\n1\r\nZed Real\r\nzer0\r\n100\r\n30\r\n1\r\n1\r\n";
}

class DoorOnAPty : public testing::TestWithParam<const char*> {};

TEST_P(DoorOnAPty, WithNoSocketPassedTheTtyIsTheLink) {
  testing_support::ScratchDirectory folder("door_pty");
  const std::filesystem::path drop = folder.path() / "door32.sys";
  std::ofstream(drop, std::ios::binary) << Door32WithHandle(GetParam());
  rig::TerminalRig terminal(
      rig::LaunchOptions{{APPGEN_BINARY, "--door", drop.string(), "--inbox", folder.path().string()}, {80, 25}});
  ASSERT_TRUE(terminal.WaitUntil([&] { return terminal.StandardOutput().find(kNote) != std::string::npos; }))
      << terminal.StandardError();
  const std::size_t noteLength = terminal.StandardOutput().size();
  terminal.Type(kBeginKey);
  ASSERT_TRUE(terminal.WaitUntil([&] { return terminal.StandardOutput().size() > noteLength; }));
  ASSERT_TRUE(terminal.WaitForQuiet());
  terminal.Type(kEsc);
  ASSERT_TRUE(terminal.WaitForExit()) << terminal.StandardOutput();
  ASSERT_TRUE(terminal.Ending());
  EXPECT_EQ(terminal.Ending()->kind, rig::ProcessEvent::Kind::Exited);
  EXPECT_EQ(terminal.Ending()->value, 0) << terminal.StandardError();
  EXPECT_EQ(terminal.StandardError(), "");
  EXPECT_EQ(rig::SettingsDifference(terminal.SettingsAtStart(), terminal.SettingsNow()), "");
}

INSTANTIATE_TEST_SUITE_P(Handles, DoorOnAPty, testing::Values("-1", "0"),
                         [](const testing::TestParamInfo<const char*>& test) {
                           return std::string(test.param) == "-1" ? "MinusOne" : "Zero";
                         });

}  // namespace
