// The buffered text file output, its error numbers and the run-time error report, on
// the scripted host.
#include "text_file.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "scripted_host.h"

namespace {

using console::IoErrorNumber;
using testing_support::EventKind;
using testing_support::ScriptedHost;

// Creates text files through a console on a scripted host, writes lines and closes them, then
// reads the outcome off the host: write sizes, contents, discarded files, standard output and
// events. Failures are set on the host before the file is created. A failed create, or a failed
// write while lines go in, ends the program with a report; a failure at the close comes back as a
// number. The buffer size decides which of the two a failed write meets, since it decides when
// bytes leave the buffer.
constexpr char kName[] = "AB-ANSi.APP";

// Records the size of every write the file output hands over.
class RecordingHost : public ScriptedHost {
 public:
  console::HostError Write(console::HostFileHandle file, std::span<const std::uint8_t> bytes,
                           std::size_t& written) override {
    // Noted before the call is passed on, so this is the size asked for, even when the host
    // refuses the write or takes fewer bytes.
    writeSizes.push_back(bytes.size());
    return ScriptedHost::Write(file, bytes, written);
  }
  std::vector<std::size_t> writeSizes;
};

// A console on its own recording host, as the program has it when it saves.
struct Session {
  Session() { screen.InitConsole(); }
  // Declared before screen, because members are built in declaration order and screen is
  // constructed from host.
  RecordingHost host;
  console::Console screen{host};
};

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// A line counts with its CR LF. With a buffer of 10, "abc" puts in 5 bytes and "defghij" brings 9
// more: 10 go out as soon as the buffer is full, and the last 4 wait for the close.
TEST(TextFileTest, WritesAFullBufferAtOnceAndTheRestAtClose) {
  struct Case {
    std::uint16_t bufferSize;
    std::vector<std::string> lines;
    std::vector<std::size_t> writeSizes;
  };
  // clang-format off
  const Case cases[] = {
      {10, {"abc", "defghij"}, {10, 4}},
      {5, {"abc"}, {5}},          // filled exactly: nothing is left for the close
      {4, {"abcdefghij"}, {4, 4, 4}},
      {2025, {}, {}},             // an empty file is still put in place
  };
  // clang-format on
  for (const Case& c : cases) {
    Session session;
    console::TextFile file = console::CreateTextFile(session.screen, kName, c.bufferSize);
    std::string expected;
    for (const std::string& line : c.lines) {
      console::WriteFileLine(file, line);
      expected += line + "\r\n";
    }
    EXPECT_EQ(console::CloseTextFile(file), 0);
    EXPECT_EQ(session.host.writeSizes, c.writeSizes) << "buffer " << c.bufferSize;
    EXPECT_EQ(session.host.files[kName], Bytes(expected)) << "buffer " << c.bufferSize;
  }
}

// The line and its CR LF make 258 bytes, so a buffer of 100 fills twice before the close. Among
// the codes are NUL, CR, LF and 26, the DOS end-of-file mark, which must pass through like the
// others.
TEST(TextFileTest, WritesEveryByteAsItIsWithNoEndOfFileMark) {
  std::string everyByte;
  for (int code = 0; code < 256; ++code) everyByte.push_back(static_cast<char>(code));
  Session session;
  console::TextFile file = console::CreateTextFile(session.screen, kName, 100);
  console::WriteFileLine(file, everyByte);
  ASSERT_EQ(console::CloseTextFile(file), 0);
  EXPECT_EQ(session.host.files[kName], Bytes(everyByte + "\r\n"));
}

// Several host errors share one number, so the mapping cannot be turned round: ENOSPC, EFBIG and
// EDQUOT all give 101.
TEST(IoErrorNumberTest, HostErrorsMapOntoTheDosNumbers) {
  struct Case {
    console::HostError error;
    IoErrorNumber number;
  };
  // clang-format off
  const Case cases[] = {
      {0, 0},         {ENOENT, 3},    {ENOTDIR, 3}, {ENAMETOOLONG, 3}, {ELOOP, 3},    {EINVAL, 3},
      {EMFILE, 4},    {ENFILE, 4},    {EACCES, 5},  {EPERM, 5},        {EISDIR, 5},   {ETXTBSY, 5},
      {EEXIST, 5},    {EBADF, 6},     {ENOMEM, 8},  {ENOSPC, 101},     {EFBIG, 101},  {EDQUOT, 101},
      {EROFS, 150},   {ENXIO, 152},   {ENODEV, 152}, {EIO, 162},       {ENOSYS, 162}, {EOPNOTSUPP, 162},
      {EPIPE, 162},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(console::IoErrorNumberFor(c.error), c.number) << "errno " << c.error;
}

// Each failing check ends the program the same way: exit procedures, the host given
// back, then the report and the exit code.
TEST(TextFileTest, AFailedCreateOrWriteEndsWithTheReport) {
  struct Case {
    const char* what;
    console::HostError createError;
    // Counted from 1; it stays 0 in the rows where the create fails, which script no write.
    int failingWrite;
    console::HostError writeError;
    // How many bytes the host takes of the failing write while reporting no error; 3 of 8 must end
    // with 101, the number ENOSPC has.
    std::size_t shortWrite;
    const char* report;
    int exitCode;
  };
  // clang-format off
  const Case cases[] = {
      {"no such directory", ENOENT, 0, 0, 0, "Runtime error 003 at 0001:0042.\r\n", 3},
      {"too many open files", EMFILE, 0, 0, 0, "Runtime error 004 at 0001:0042.\r\n", 4},
      {"write-protected", EROFS, 0, 0, 0, "Runtime error 150 at 0001:0042.\r\n", 150},
      {"first write refused", 0, 1, EIO, 0, "Runtime error 162 at 0001:00A7.\r\n", 162},
      {"second write refused", 0, 2, ENOSPC, 0, "Runtime error 101 at 0001:00A7.\r\n", 101},
      {"short write", 0, 2, 0, 3, "Runtime error 101 at 0001:00A7.\r\n", 101},
  };
  // clang-format on
  for (const Case& c : cases) {
    Session session;
    bool exitRan = false;
    session.screen.AddExitProcedure({[](void* ran) { *static_cast<bool*>(ran) = true; }, &exitRan});
    session.host.createError = c.createError;
    if (c.writeError != 0) session.host.writeErrors[c.failingWrite] = c.writeError;
    if (c.shortWrite != 0) session.host.shortWrites[c.failingWrite] = c.shortWrite;
    // clang-format off
    const int exitCode = ScriptedHost::Run([&] {
      console::TextFile file = console::CreateTextFile(session.screen, kName, 8);
      // "abcdef" and its CR LF are 8 bytes, exactly the buffer, so line n causes write n. With
      // failingWrite 2 the program ends inside the second line.
      for (int line = 0; line < 3; ++line) console::WriteFileLine(file, "abcdef");
      ADD_FAILURE() << c.what << ": the failure did not end the program";
    });
    // clang-format on
    EXPECT_EQ(exitCode, c.exitCode) << c.what;
    EXPECT_EQ(session.host.standardOutput, c.report) << c.what;
    EXPECT_TRUE(exitRan) << c.what;
    EXPECT_TRUE(session.host.files.empty()) << c.what;
    const std::size_t discards = c.createError != 0 ? 0 : 1;
    EXPECT_EQ(session.host.discardedFiles.size(), discards) << c.what << ": a half-written file was left";
    // Needs at least three recorded events. What came before them is left out, as just the order
    // of the ending matters here.
    const std::vector<testing_support::HostEvent> tail(session.host.events.end() - 3, session.host.events.end());
    const std::vector<testing_support::HostEvent> expectedTail = {
        {EventKind::Release}, {EventKind::StandardOutput}, {EventKind::Exit, static_cast<double>(c.exitCode)}};
    EXPECT_EQ(tail, expectedTail) << c.what;
  }
}

// The line is 21 characters and CR LF, 23 bytes in a buffer of 2025, so nothing is written before
// CloseTextFile. Write 1 is therefore the close's own, and its error has to come back as the
// result.
TEST(TextFileTest, AFailedCloseIsReturnedAndNeverEndsTheProgram) {
  struct Case {
    const char* what;
    bool refuseWrite;
    std::size_t shortWrite;
    console::HostError commitError;
    IoErrorNumber number;
  };
  // clang-format off
  const Case cases[] = {
      {"last write refused", true, 0, 0, 150},
      {"last write short", false, 5, 0, 101},
      {"commit refused", false, 0, EDQUOT, 101},
      {"commit I/O error", false, 0, EIO, 162},
  };
  // clang-format on
  for (const Case& c : cases) {
    Session session;
    if (c.refuseWrite) session.host.writeErrors[1] = EROFS;
    if (c.shortWrite != 0) session.host.shortWrites[1] = c.shortWrite;
    session.host.commitError = c.commitError;
    console::TextFile file = console::CreateTextFile(session.screen, kName, 2025);
    console::WriteFileLine(file, "the whole application");
    EXPECT_EQ(console::CloseTextFile(file), c.number) << c.what;
    EXPECT_TRUE(session.host.EventsOf(EventKind::Exit).empty()) << c.what;
    EXPECT_TRUE(session.host.standardOutput.empty()) << c.what;
    EXPECT_TRUE(session.host.files.empty()) << c.what << ": an incomplete file was put in place";
    EXPECT_EQ(session.host.discardedFiles, std::vector<std::string>{kName}) << c.what;
  }
}

// The report prints the number in full, with at least three digits, but the exit code keeps its
// low 8 bits: 300 is reported as 300 and ends with 300 - 256 = 44.
TEST(TextFileTest, TheReportPadsTheNumberAndEndsWithItModulo256) {
  struct Case {
    IoErrorNumber number;
    console::RunTimeErrorPlace place;
    const char* report;
    int exitCode;
  };
  // clang-format off
  const Case cases[] = {
      {5, {0x0001, 0x0042}, "Runtime error 005 at 0001:0042.\r\n", 5},
      {162, {0xBEEF, 0x00A7}, "Runtime error 162 at BEEF:00A7.\r\n", 162},
      {300, {0x0002, 0x0113}, "Runtime error 300 at 0002:0113.\r\n", 44},
  };
  // clang-format on
  for (const Case& c : cases) {
    Session session;
    EXPECT_EQ(ScriptedHost::Run([&] { console::EndWithRunTimeError(session.screen, c.number, c.place); }), c.exitCode);
    EXPECT_EQ(session.host.standardOutput, c.report);
  }
}

}  // namespace
