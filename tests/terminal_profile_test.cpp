// What the terminal profile makes of the environment: the colour depth, the multiplexer
// in between, and what the terminal can do in a row.
#include "terminal_profile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "terminal_identity.h"

namespace console::ansi {
namespace {

constexpr bool kNoVirtualConsole = false;

std::string Describe(const TerminalEnvironment& environment) {
  const auto shown = [](const char* value) { return value != nullptr ? std::string(value) : std::string("(unset)"); };
  return "TERM=" + shown(environment.term) + " COLORTERM=" + shown(environment.colorterm) +
         " TMUX=" + shown(environment.tmux) + " STY=" + shown(environment.sty);
}

struct ColourCase {
  TerminalEnvironment environment;
  ColourScheme expected;
};

TEST(TerminalProfile, ColourDepthFromTermColortermAndTheMultiplexer) {
  // clang-format off
  const std::vector<ColourCase> cases = {
      {{"xterm-256color", nullptr}, ColourScheme::Standard16},
      {{"xterm-256color", "truecolor"}, ColourScheme::TrueColour},
      {{"xterm-kitty", "24bit"}, ColourScheme::TrueColour},
      {{"tmux-256color", ""}, ColourScheme::Standard16},
      {{"linux", nullptr}, ColourScheme::Linux16},
      {{nullptr, nullptr}, ColourScheme::Standard16},
      {{"tmux-256color", "truecolor", "/tmp/tmux-0/default,1,0"}, ColourScheme::TrueColour},
      {{"screen", "truecolor", "/tmp/tmux-0/default,1,0"}, ColourScheme::TrueColour},  // tmux's old default TERM
      // GNU screen passes on 16 colours only, whatever COLORTERM says.
      {{"screen.xterm-256color", "truecolor", nullptr, "1234.pts-0.host"}, ColourScheme::Standard16},
      {{"screen-256color", "truecolor"}, ColourScheme::Standard16},
      {{"xterm-256color", "truecolor", nullptr, "1234.pts-0.host"}, ColourScheme::Standard16},
      {{"tmux-256color", "truecolor", "/tmp/tmux-0/default,1,0", "1234.pts-0.host"}, ColourScheme::Standard16},
  };
  // clang-format on
  for (const ColourCase& colour : cases)
    EXPECT_EQ(DetectProfile(colour.environment, kNoVirtualConsole).colours, colour.expected)
        << Describe(colour.environment);
}

struct MultiplexerCase {
  TerminalEnvironment environment;
  Multiplexer expected;
  bool erasesWithBackground;
};

TEST(TerminalProfile, MultiplexerInBetweenAndWhetherErasesTakeTheBackground) {
  // clang-format off
  const std::vector<MultiplexerCase> cases = {
      {{"xterm-256color"}, Multiplexer::None, true},
      {{"linux"}, Multiplexer::None, true},
      {{"tmux-256color", nullptr, "/tmp/tmux-0/default,1,0"}, Multiplexer::Tmux, true},
      {{"screen", nullptr, "/tmp/tmux-0/default,1,0"}, Multiplexer::Tmux, true},
      {{"tmux-256color"}, Multiplexer::Tmux, true},  // tmux at the far end of a remote login
      {{"screen", nullptr, nullptr, "1234.pts-0.host"}, Multiplexer::Screen, false},
      {{"screen.xterm-256color"}, Multiplexer::Screen, false},
      {{"xterm", nullptr, "", ""}, Multiplexer::None, true},  // set but empty is unset
  };
  // clang-format on
  for (const MultiplexerCase& multiplexer : cases) {
    const TerminalProfile profile = DetectProfile(multiplexer.environment, kNoVirtualConsole);
    EXPECT_EQ(profile.multiplexer, multiplexer.expected) << Describe(multiplexer.environment);
    EXPECT_EQ(profile.erasesWithBackground, multiplexer.erasesWithBackground) << Describe(multiplexer.environment);
  }
}

TEST(TerminalProfile, RowEditingEverywhereButOnTerminalsOlderThanTheVt220) {
  for (const char* term : {"xterm-256color", "xterm-kitty", "vte-256color", "tmux-256color", "screen", "linux"})
    EXPECT_TRUE(DetectProfile({term}, kNoVirtualConsole).editsCharactersInRow) << term;
  for (const char* term : {"vt100", "vt52", "dumb"}) {
    const TerminalProfile profile = DetectProfile({term}, kNoVirtualConsole);
    EXPECT_FALSE(profile.editsCharactersInRow) << term;
    EXPECT_FALSE(profile.erasesWithBackground) << term;
  }
}

TEST(TerminalProfile, TheLinuxConsoleByItsTermOrByItsTty) {
  EXPECT_TRUE(DetectProfile({"linux"}, kNoVirtualConsole).linuxConsole);
  EXPECT_FALSE(DetectProfile({"xterm-256color"}, kNoVirtualConsole).linuxConsole);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_FALSE(terminal::IsVirtualConsole(fds[0])) << "a pipe is no console";
  close(fds[0]);
  close(fds[1]);
  EXPECT_FALSE(DetectProfile({}, kNoVirtualConsole).replies.attributesAnswered)
      << "replies come only from the terminal";
}

}  // namespace
}  // namespace console::ansi
