// The link-neutral session as a BBS client's door uses it: a cursor report of the size
// already assumed sends nothing, another size repaints; the client naming itself CTerm
// brings the page up to date from what it shows, and typed bytes stay CP437.
#include "session.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "screen.h"

namespace console::ansi {
namespace {

constexpr std::size_t kFewBytes = 40;

ScreenImage Picture() {
  ScreenImage page{};
  for (int row = 1; row <= kRows; ++row)
    for (int col = 1; col <= kColumns; ++col)
      PutCell(page, col, row,
              Cell{static_cast<std::uint8_t>('A' + (col + row) % 26), MakeAttribute(row % 16, col % 8)});
  return page;
}

TEST(Session, ACursorReportOfTheAssumedSizeSendsNothingAndAnotherSizeRepaints) {
  Session session(BbsProfile());
  session.SetPage(Picture(), {1, 1});
  ASSERT_FALSE(session.Update().empty());
  session.SetSize({kColumns, kRows});
  EXPECT_EQ(session.Update(), "");
  session.SetSize({kColumns + 20, kRows + 5});
  EXPECT_GT(session.Update().size(), static_cast<std::size_t>(kColumns * kRows));
}

TEST(Session, ACtermReplyBringsThePageUpToDateAndKeysStayCp437) {
  Session session(BbsProfile());
  session.SetPage(Picture(), {1, 1});
  ASSERT_FALSE(session.Update().empty());
  session.SetProfile(ProfileFor(TerminalIdentity::Cterm));
  // Only the bottom right cell, which ANSI-BBS never writes, and the cursor's way back.
  EXPECT_LT(session.Update().size(), kFewBytes);
  const std::uint8_t typed[] = {0xA2};  // ó
  session.Decoder().Feed(typed, 0);
  EXPECT_TRUE(session.TakeInput(0).empty()) << "a key is no reply";
  ASSERT_TRUE(session.KeyReady());
  EXPECT_EQ(session.PopKey(), (PcKey{0xA2, 0}));
}

}  // namespace
}  // namespace console::ansi
