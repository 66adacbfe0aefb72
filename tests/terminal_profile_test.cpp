// What the terminal profile makes of the environment: the colour depth, the terminal's
// identity (a multiplexer in between, konsole), and what the terminal can do; and the
// BBS clients' profiles.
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
      {{"linux", nullptr}, ColourScheme::BoldForBright16},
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

struct IdentityCase {
  TerminalEnvironment environment;
  TerminalIdentity expected;
  bool erasesWithBackground;
};

TEST(TerminalProfile, IdentityFromTheEnvironmentAndWhetherErasesTakeTheBackground) {
  constexpr const char* kTmux = "/tmp/tmux-0/default,1,0";
  constexpr const char* kScreen = "1234.pts-0.host";
  constexpr const char* kKonsole = "230805";
  // clang-format off
  const std::vector<IdentityCase> cases = {
      {{"xterm-256color"}, TerminalIdentity::Xterm, true},
      {{"linux"}, TerminalIdentity::LinuxConsole, true},
      {{"tmux-256color", nullptr, kTmux}, TerminalIdentity::Tmux, true},
      {{"screen", nullptr, kTmux}, TerminalIdentity::Tmux, true},
      {{"tmux-256color"}, TerminalIdentity::Tmux, true},  // tmux at the far end of a remote login
      {{"screen", nullptr, nullptr, kScreen}, TerminalIdentity::Screen, false},
      {{"screen.xterm-256color"}, TerminalIdentity::Screen, false},
      {{"xterm", nullptr, "", ""}, TerminalIdentity::Xterm, true},  // set but empty is unset
      {{"xterm-256color", nullptr, nullptr, nullptr, kKonsole}, TerminalIdentity::Konsole, true},
      // konsole's variable outlives it in the multiplexers started inside it.
      {{"tmux-256color", nullptr, kTmux, nullptr, kKonsole}, TerminalIdentity::Tmux, true},
      {{"screen", nullptr, nullptr, kScreen, kKonsole}, TerminalIdentity::Screen, false},
      {{"dumb", nullptr, nullptr, nullptr, kKonsole}, TerminalIdentity::Dumb, false},
  };
  // clang-format on
  for (const IdentityCase& identity : cases) {
    const TerminalProfile profile = DetectProfile(identity.environment, kNoVirtualConsole);
    EXPECT_EQ(IdentityName(profile.identity), IdentityName(identity.expected)) << Describe(identity.environment);
    EXPECT_EQ(profile.erasesWithBackground, identity.erasesWithBackground) << Describe(identity.environment);
  }
}

// Only a terminal whose window is the program's own is asked to grow: konsole grows its
// terminal but not its window, and a multiplexer's or the console's size is not ours.
TEST(TerminalProfile, OnlyATerminalThatGrowsItsWindowIsAskedToResize) {
  EXPECT_TRUE(DetectProfile({"xterm-256color"}, kNoVirtualConsole).asksToResize);
  for (const TerminalIdentity identity :
       {TerminalIdentity::Konsole, TerminalIdentity::Tmux, TerminalIdentity::Screen, TerminalIdentity::LinuxConsole,
        TerminalIdentity::AnsiBbs, TerminalIdentity::Cterm})
    EXPECT_FALSE(ProfileFor(identity).asksToResize) << IdentityName(identity);
}

TEST(TerminalProfile, ADumbTerminalShowsNoPagesAndNoOtherIdentityIsRefused) {
  EXPECT_FALSE(DetectProfile({"dumb"}, kNoVirtualConsole).showsPages);
  for (const TerminalIdentity identity : kTerminalIdentities)
    EXPECT_EQ(ProfileFor(identity).showsPages, identity != TerminalIdentity::Dumb) << IdentityName(identity);
  EXPECT_TRUE(DetectProfile({}, kNoVirtualConsole).showsPages) << "with TERM unset the terminal is taken to be able";
}

// A BBS client gets CP437 and 16 colours, and no line feed as a move (a BBS in between
// may send it on as CR LF); one that has not said what it is gets no DEC private mode, no
// cursor shape and none of the controls ANSI.SYS lacked.
TEST(TerminalProfile, BbsClientsTakeCp437AndAnUnknownOneOnlyAnsiSysControls) {
  for (const TerminalIdentity identity : {TerminalIdentity::AnsiBbs, TerminalIdentity::Cterm}) {
    const TerminalProfile profile = ProfileFor(identity, {"xterm", "truecolor"});
    EXPECT_EQ(profile.encoding, GlyphEncoding::Cp437) << IdentityName(identity);
    EXPECT_NE(profile.colours, ColourScheme::TrueColour) << IdentityName(identity);
    EXPECT_TRUE(profile.sizeByCursorReport) << IdentityName(identity);
    EXPECT_FALSE(profile.lineFeedsArriveBare) << IdentityName(identity);
  }
  const TerminalProfile unknown = BbsProfile();
  EXPECT_EQ(unknown.identity, TerminalIdentity::AnsiBbs);
  EXPECT_EQ(unknown.colours, ColourScheme::AnsiSys16);
  EXPECT_EQ(unknown.lastColumn, LastColumn::WrapsAtOnce);
  EXPECT_FALSE(unknown.hidesCursor || unknown.asksKeyboardModes || unknown.asksCursorStyle);
  EXPECT_EQ(unknown.cursorShapes, CursorShapes::None);
  EXPECT_FALSE(unknown.editsCharactersInRow || unknown.erasesWithBackground);
  const TerminalProfile cterm = ProfileFor(TerminalIdentity::Cterm);
  EXPECT_TRUE(cterm.editsCharactersInRow && cterm.erasesWithBackground && cterm.repeatsGlyphs);
  EXPECT_FALSE(cterm.deleteKeepsLastGlyph) << "its DCH clears from one column early";
  EXPECT_EQ(cterm.lastColumn, LastColumn::Stays);
  EXPECT_FALSE(cterm.asksKeyboardModes) << "CSI ? u is CTerm's restore of saved modes";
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
  EXPECT_EQ(DetectProfile({"linux"}, kNoVirtualConsole).identity, TerminalIdentity::LinuxConsole);
  EXPECT_EQ(DetectProfile({"xterm-256color"}, true).identity, TerminalIdentity::LinuxConsole);
  EXPECT_NE(DetectProfile({"xterm-256color"}, kNoVirtualConsole).identity, TerminalIdentity::LinuxConsole);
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
