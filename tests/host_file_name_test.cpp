// A CP437 file name as the host stores it: each character its PC glyph in UTF-8, and
// never a path.
#include "host_file_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HostFileName, IsUtf8AndNeverAPath) {
  struct Case {
    std::string cp437;
    std::string host;
  };
  // clang-format off
  const Case cases[] = {
      {"AB-CoDER.app", "AB-CoDER.app"},
      {"\xF9\xF9-ANSi.APP", "\u2219\u2219-ANSi.APP"},
      {"A/-ANSi.APP", "A_-ANSi.APP"},
      {"//-ANSi.APP", "__-ANSi.APP"},
      {std::string("\0B-ANSi.APP", 11), "_B-ANSi.APP"},
      {"\x0D\x7F-ANSi.APP", "\u266A\u2302-ANSi.APP"},
      {"\x84\xDB-VGA.APP", "\u00E4\u2588-VGA.APP"},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(console::HostFileName(c.cp437), c.host);
}

}  // namespace
