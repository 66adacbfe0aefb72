// The door's parts that need no caller: the drop file, telnet in both directions, the
// inbox's names and log lines, and a store where no save replaces another.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "drop_file.h"
#include "inbox.h"
#include "posix_file_system.h"
#include "scratch_directory.h"
#include "telnet.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using console::door::CommType;
using console::door::ParseDoor32;

// --- door32.sys ---------------------------------------------------------------------

// As ENiGMA writes it: comm type 2 with no socket passed, CR LF, CP437 names.
constexpr char kEnigmaDrop[] =
    "2\r\n-1\r\n115200\r\nENiGMA 0.0.14\r\n1\r\nZ\x82ro Cool\r\nzer0\r\n100\r\n"
    "42\r\n1\r\n3\r\n";

// The expected values come from fixed places in the drop text, counting lines from one: the second
// is the handle, the sixth the real name, the seventh the alias, the ninth the minutes, the tenth
// the emulation and the eleventh the node. The name keeps its CP437 byte 0x82, so parsing must not
// convert it.
TEST(DropFile, TakesTheLinkTheCallerAndTheTime) {
  const auto read = ParseDoor32(kEnigmaDrop);
  // Has to be fatal: the checks below dereference `drop`, which is empty when parsing fails.
  ASSERT_TRUE(read.drop) << read.error;
  EXPECT_EQ(read.drop->comm, CommType::Telnet);
  EXPECT_EQ(read.drop->handle, -1);
  EXPECT_EQ(read.drop->realName, "Z\x82ro Cool");
  EXPECT_EQ(read.drop->alias, "zer0");
  EXPECT_EQ(read.drop->minutesLeft, 42);
  EXPECT_TRUE(read.drop->ansi);
  EXPECT_EQ(read.drop->node, 3);
}

struct DropCase {
  const char* name;
  std::string text;
  bool parses;
  // Compared only for a text that parses, so the refused rows hold false as a filler. Emulations
  // 1, 3 and 4 count as ANSI, 0 and 2 do not.
  bool ansi;
};

// Builds eleven lines with the comm type first, the emulation tenth and the node last. `ending`
// closes the last line too, which is why NoLastLineEnd cuts two characters, and TenLines cuts at
// the last "1\r\n" to lose the node line.
std::string Door32(const std::string& comm, const std::string& emulation, const std::string& ending = "\r\n") {
  std::string text;
  for (const std::string& line :
       {comm, std::string("5"), std::string("38400"), std::string("BBS"), std::string("7"), std::string("Real Name"),
        std::string("Alias"), std::string("10"), std::string("30"), emulation, std::string("1")})
    text += line + ending;
  return text;
}

// clang-format off
const DropCase kDropCases[] = {
    {"LocalAnsi",          Door32("0", "1"),             true,  true},
    {"LineFeedsOnly",      Door32("2", "1", "\n"),       true,  true},
    {"PlainAscii",         Door32("0", "0"),             true,  false},
    {"Avatar",             Door32("0", "2"),             true,  false},
    {"Rip",                Door32("0", "3"),             true,  true},
    {"MaxGraphics",        Door32("0", "4"),             true,  true},
    {"NoLastLineEnd",      Door32("0", "1").substr(0, Door32("0", "1").size() - 2), true, true},
    {"Empty",              "",                           false, false},
    {"TenLines",           Door32("0", "1").substr(0, Door32("0", "1").rfind("1\r\n")), false, false},
    {"CommTypeWord",       Door32("telnet", "1"),        false, false},
    {"CommTypeThree",      Door32("3", "1"),             false, false},
    {"EmulationMissing",   Door32("0", ""),              false, false},
    {"BinaryNoise",        std::string(200, '\xff'),     false, false},
};
// clang-format on

class DropFileCases : public testing::TestWithParam<DropCase> {};

TEST_P(DropFileCases, ParsesOrSaysWhyNot) {
  const auto read = ParseDoor32(GetParam().text);
  ASSERT_EQ(read.drop.has_value(), GetParam().parses) << read.error;
  // A refused text must still give a reason, since a caller has nothing else to report.
  if (read.drop)
    EXPECT_EQ(read.drop->ansi, GetParam().ansi);
  else
    EXPECT_FALSE(read.error.empty());
}

// The case's name becomes part of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Texts, DropFileCases, testing::ValuesIn(kDropCases),
                         [](const testing::TestParamInfo<DropCase>& test) { return std::string(test.param.name); });

TEST(DropFile, AFolderHoldsItInLowerCaseAndAMissingFileIsNamed) {
  testing_support::ScratchDirectory folder("door_drop");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is read.
  std::ofstream(folder.path() / "door32.sys", std::ios::binary) << kEnigmaDrop;
  // Given the folder here and a full file path below: both forms are accepted.
  const auto read = console::door::ReadDropFile(folder.path().string());
  ASSERT_TRUE(read.drop) << read.error;
  EXPECT_EQ(read.drop->alias, "zer0");
  const auto missing = console::door::ReadDropFile((folder.path() / "nothing.sys").string());
  EXPECT_FALSE(missing.drop);
  EXPECT_NE(missing.error.find("nothing.sys"), std::string::npos) << missing.error;
}

// --- Telnet ---------------------------------------------------------------------------

struct TelnetCase {
  const char* name;
  // Some literals are split in two because a hex escape takes in all the hex digits after it:
  // "\xff" "b" is two bytes, while b written straight after \xff would join the escape.
  std::string received;
  // What is left for the program. In Subnegotiation the doubled 255 is an escaped byte, so the 240
  // after it does not end the block; the next 255 240 does, and just "xy" remains.
  std::string data;
};

// clang-format off
const TelnetCase kTelnetCases[] = {
    {"PlainBytes",        "ab\x82",                                   "ab\x82"},
    {"DoubledIac",        "a\xff\xff" "b",                            "a\xff" "b"},
    {"OptionVerbs",       "\xff\xfb\x03" "a\xff\xfd\x01\xff\xfc\x18\xff\xfe\x1f" "b", "ab"},
    {"SyncTermsHello",    "\xff\xfb\x03\xff\xfd\x03\xff\xfb\x00\xff\xfd\x00\xff\xfd\x01", ""},
    {"Subnegotiation",    "x\xff\xfa\x18\x00VT100\xff\xff\xf0\xff\xf0y"s, "xy"},
    {"OtherCommands",     "a\xff\xf1\xff\xf9\xff\xf4" "b",            "ab"},
    {"EnterAsCrNul",      "a\r\0b"s,                                   "a\rb"},
    {"EnterAsCrLf",       "a\r\nb",                                   "a\rb"},
    {"EnterAsCrAlone",    "\r\r",                                     "\r\r"},
    {"LineFeedAlone",     "\n",                                       "\n"},
    {"AltS",              "\x1bs",                                    "\x1bs"},
};
// clang-format on

class TelnetInput : public testing::TestWithParam<TelnetCase> {};

// Whole, and a byte at a time, as a slow link may cut it anywhere.
TEST_P(TelnetInput, TakesOutTheCommandsHoweverTheReadsCutThem) {
  const std::string& received = GetParam().received;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(received.data());
  std::string whole;
  // A fresh decoder gets the whole stream in one call. "\r\r" must come out complete here, so a CR
  // is passed on at once and not held until the next byte shows what it was.
  console::door::TelnetDecoder().Take(std::span(bytes, received.size()), whole);
  EXPECT_EQ(whole, GetParam().data);
  // One decoder has to live through the whole loop, as it carries the state between reads: in
  // "a\r\0b" the NUL comes in a later call than its CR and must still be dropped. `Take` appends,
  // so `pieces` grows call by call.
  console::door::TelnetDecoder byBytes;
  std::string pieces;
  for (std::size_t at = 0; at < received.size(); ++at) byBytes.Take(std::span(bytes + at, 1), pieces);
  EXPECT_EQ(pieces, GetParam().data);
}

INSTANTIATE_TEST_SUITE_P(Streams, TelnetInput, testing::ValuesIn(kTelnetCases),
                         [](const testing::TestParamInfo<TelnetCase>& test) { return std::string(test.param.name); });

TEST(TelnetOutput, DoublesEveryIacAndOurOwnDecoderReadsItBack) {
  std::string all;
  for (int code = 0; code < 256; ++code) all.push_back(static_cast<char>(code));
  const std::string sent = console::door::TelnetEscape(all + "\xff\xff");
  // That is 256 + 2 + 3 = 261 bytes, so no other byte may grow, CR included.
  EXPECT_EQ(sent.size(), all.size() + 2 + 3);  // three 255s, each one more
  std::string back;
  console::door::TelnetDecoder().Take(std::span(reinterpret_cast<const std::uint8_t*>(sent.data()), sent.size()), back);
  // The round trip is exact because CR (13) is followed by 14 in this sequence. The decoder drops
  // a LF or NUL right after a CR, so text with such a pair would come back shorter.
  EXPECT_EQ(back, all + "\xff\xff");
}

TEST(TelnetOutput, TheServersOptionsAreFiveWholeRequests) {
  // The s suffix keeps the zero bytes: a plain literal would end at the first one, after 11 of the
  // 15 bytes.
  EXPECT_EQ(console::door::kServerOptions, "\xff\xfb\x01\xff\xfb\x03\xff\xfd\x03\xff\xfb\x00\xff\xfd\x00"s);
}

// --- The inbox ------------------------------------------------------------------------

std::tm Christmas() {
  std::tm time{};
  // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 stand for December 2026.
  time.tm_year = 2026 - 1900;
  time.tm_mon = 11;
  time.tm_mday = 25;
  time.tm_hour = 23;
  time.tm_min = 15;
  time.tm_sec = 2;
  return time;
}

struct NameCase {
  const char* name;
  std::string alias;
  // Counts from 0, and the first try adds nothing to the name; after that the suffix is attempt +
  // 1, so 1 gives "-2" and 2 gives "-3".
  unsigned attempt;
  const char* stored;
};

// clang-format off
const NameCase kNameCases[] = {
    {"Alias",            "zer0",          0, "zer0_20261225-231502_KS-ANSi.APP"},
    {"Counter",          "zer0",          1, "zer0_20261225-231502-2_KS-ANSi.APP"},
    {"ThirdTry",         "zer0",          2, "zer0_20261225-231502-3_KS-ANSi.APP"},
    {"NoAlias",          "",              0, "caller_20261225-231502_KS-ANSi.APP"},
    {"Path",             "../../etc/x",   0, "______etc_x_20261225-231502_KS-ANSi.APP"},
    {"OptionLike",       "-rf",           0, "_rf_20261225-231502_KS-ANSi.APP"},
    {"SpacesAndCp437",   "Z\x82ro Cool",  0, "Z_ro_Cool_20261225-231502_KS-ANSi.APP"},
    {"Long",             std::string(60, 'a'), 0, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa_20261225-231502_KS-ANSi.APP"},
};
// clang-format on

class InboxNames : public testing::TestWithParam<NameCase> {};

// In the alias, dots, slashes, dashes, spaces and CP437 bytes each become one underscore, so
// "../../etc/x" turns into "______etc_x" and can neither leave the folder nor start like an
// option. An empty alias becomes "caller" and a long one is cut.
TEST_P(InboxNames, AliasTimeAndCounterMadeSafeBeforeTheProgramsName) {
  EXPECT_EQ(console::door::StoredName("KS-ANSi.APP", GetParam().alias, Christmas(), GetParam().attempt),
            GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Callers, InboxNames, testing::ValuesIn(kNameCases),
                         [](const testing::TestParamInfo<NameCase>& test) { return std::string(test.param.name); });

TEST(InboxLog, OneLineOfTabSeparatedFieldsInUtf8) {
  // The tab in the alias would split its field in two; the log must show a space there, though the
  // stored name has an underscore.
  const console::door::Caller caller{"zer0\tx", "Z\x82ro Cool", 3};
  const std::string stored = "zer0_x_20261225-231502_KS-ANSi.APP";
  const std::string line = console::door::LogLine(Christmas(), caller, console::door::KindOf(stored), stored);
  EXPECT_EQ(line.substr(0, 19), "2026-12-25T23:15:02");
  // Compares from the first tab on, so whatever may stand between the seconds and that tab is not
  // checked. CP437 0x82 must arrive as the UTF-8 pair C3 A9.
  EXPECT_EQ(line.substr(line.find('\t')),
            "\t3\tzer0 x\tZ\xc3\xa9ro Cool\tANSi.APP\tzer0_x_20261225-231502_KS-ANSi.APP\n");
  // Both kinds are the text after the last dash. Cutting at the first would fail for either name:
  // the stored one has a dash in its time, and this one has two in a row.
  EXPECT_EQ(console::door::KindOf("K--CoDER.app"), "CoDER.app");
}

// --- A store that keeps every file -------------------------------------------------------

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as empty, so a missing file fails a comparison with
  // non-empty text.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Returns void because the ASSERT macros need it. A failed one leaves this helper only, and the
// calling test goes on to its own checks.
void Save(console::posix::PosixFileSystem& files, const std::string& text) {
  console::HostFileHandle file = -1;
  ASSERT_EQ(files.Create("KS-ANSi.APP", file), 0);
  std::size_t written = 0;
  ASSERT_EQ(files.Write(file, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), written), 0);
  ASSERT_EQ(written, text.size());
  ASSERT_EQ(files.Commit(file), 0);
}

TEST(KeepEveryFile, NoSaveReplacesAnotherAndNoTemporaryFileStays) {
  testing_support::ScratchDirectory folder("door_inbox");
  // The names below are relative, so this must come before the first file is made. Being declared
  // after `folder`, it is also destroyed before it.
  const testing_support::WorkingDirectory inside(folder.path());
  std::ofstream("first-KS-ANSi.APP") << "someone else's";
  console::posix::PosixFileSystem files([](const std::string& target, unsigned attempt) {
    // Has names for attempts 0 to 2, just enough for two saves beside the existing file; a third
    // save would index past the end.
    return std::array{"first-", "second-", "third-"}[attempt] + target;
  });
  Save(files, "one");
  EXPECT_EQ(files.LastCommittedName(), "second-KS-ANSi.APP");
  // Same target again: "first-" and "second-" are now taken, so the third attempt's name is the
  // one kept.
  Save(files, "two");
  EXPECT_EQ(files.LastCommittedName(), "third-KS-ANSi.APP");
  EXPECT_EQ(Contents("first-KS-ANSi.APP"), "someone else's");
  EXPECT_EQ(Contents("second-KS-ANSi.APP"), "one");
  EXPECT_EQ(Contents("third-KS-ANSi.APP"), "two");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename().string());
  // The file made beforehand and the two saves; a leftover temporary file would be a fourth.
  EXPECT_EQ(names.size(), 3u);
}

}  // namespace
