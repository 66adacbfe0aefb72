// Output files on the real file system, in a temporary directory: directly through
// PosixFileSystem, and end to end by saving an application on a host that uses it.
#include "posix_file_system.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <thread>

#include "generator.h"
#include "scratch_directory.h"
#include "scripted_host.h"
#include "signal_recorder.h"

namespace {

namespace fs = std::filesystem;
using console::posix::PosixFileSystem;
using testing_support::ScriptedHost;

constexpr char kTarget[] = "AB-ANSi.APP";
constexpr char kEarlier[] = "the earlier application\r\n";
constexpr std::uintmax_t kSavedFileSize = 25 * 81 + 62;
constexpr mode_t kTestUmask = 022;
constexpr auto kChildTimeLimit = std::chrono::seconds(20);
constexpr auto kChildPollInterval = std::chrono::milliseconds(10);
constexpr char kSecondLink[] = "second link";
constexpr char kLinkedFile[] = "elsewhere";

struct User {
  uid_t uid;
  gid_t gid;
  std::optional<gid_t> alsoIn;  // a further group the user is a member of
};
constexpr User kRoot{0, 0, {}};
constexpr User kNobody{65534, 65534, {}};
constexpr User kOtherUser{65533, 65533, {}};
constexpr User kNobodyInOthersGroup{kNobody.uid, kNobody.gid, kOtherUser.gid};

// The scripted host with its files on the real file system.
template <typename Files>
class FilesHost : public ScriptedHost {
 public:
  template <typename... Arguments>
  explicit FilesHost(Arguments... arguments) : files_(arguments...) {}
  console::FileStore& OutputFiles() override { return files_; }

 private:
  Files files_;
};
using RealFilesHost = FilesHost<PosixFileSystem>;

struct SaveResult {
  int exitCode;
  std::string report;
};

// Ends the process with `signal` once the first bytes of the file are written.
class DyingFiles : public PosixFileSystem {
 public:
  explicit DyingFiles(int signal) : signal_(signal) {}
  console::HostError Write(console::HostFileHandle file, std::span<const std::uint8_t> bytes,
                           std::size_t& written) override {
    PosixFileSystem::Write(file, bytes, written);
    std::raise(signal_);
    return 0;
  }

 private:
  int signal_;
};
using DyingHost = FilesHost<DyingFiles>;

// Saves a screen of `fill` characters with the given abbreviation into the current directory.
SaveResult SaveOn(ScriptedHost& host, std::uint8_t fill, std::uint8_t first = 'A', std::uint8_t second = 'B') {
  appgen::Generator generator{host};
  generator.Screen.InitConsole();
  generator.Cursor.Initialise();
  generator.ApplicationFileName = "ANSi.APP";
  for (int row = 1; row <= console::kRows; ++row)
    for (int col = 1; col <= console::kColumns; ++col)
      console::PutCell(generator.Screen.VisiblePage, col, row, console::Cell{fill, 7});
  console::PutCell(generator.Screen.VisiblePage, 26, 5, console::Cell{first, 7});
  console::PutCell(generator.Screen.VisiblePage, 27, 5, console::Cell{second, 7});
  const int exitCode = ScriptedHost::Run([&] { generator.SaveApplication(); });
  return {exitCode, host.standardOutput};
}

SaveResult SaveApplication(std::uint8_t fill, std::uint8_t first = 'A', std::uint8_t second = 'B') {
  RealFilesHost host;
  return SaveOn(host, fill, first, second);
}

class PosixFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override { previousUmask_ = ::umask(kTestUmask); }
  void TearDown() override { ::umask(previousUmask_); }

  static std::vector<std::string> Entries() {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator("."))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::string Contents(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void WriteFile(const std::string& name, std::string_view contents) {
    std::ofstream(name, std::ios::binary) << contents;
  }

 private:
  testing_support::ScratchDirectory scratch_{"posix_file_system"};
  testing_support::WorkingDirectory inside_{scratch_.path()};
  mode_t previousUmask_ = 0;
};

TEST_F(PosixFileSystemTest, TheFileAppearsOnlyWhenCommitted) {
  PosixFileSystem files;
  console::HostFileHandle file = -1;
  ASSERT_EQ(files.Create(kTarget, file), 0);
  const std::string bytes = "line\r\n\xF9\x1A";
  std::size_t written = 0;
  ASSERT_EQ(files.Write(file, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, written), 0);
  EXPECT_EQ(written, bytes.size());
  const std::vector<std::string> whileWriting = Entries();
  ASSERT_EQ(whileWriting.size(), 1u);
  EXPECT_NE(whileWriting[0], kTarget);
  ASSERT_EQ(files.Commit(file), 0);
  EXPECT_EQ(Entries(), std::vector<std::string>{kTarget});
  EXPECT_EQ(Contents(kTarget), bytes);
  EXPECT_EQ(fs::status(kTarget).permissions(), fs::perms(0666 & ~kTestUmask));
}

TEST_F(PosixFileSystemTest, DiscardRemovesTheNewFileAndKeepsTheEarlierOne) {
  WriteFile(kTarget, kEarlier);
  PosixFileSystem files;
  console::HostFileHandle file = -1;
  ASSERT_EQ(files.Create(kTarget, file), 0);
  std::size_t written = 0;
  const std::uint8_t bytes[] = {'n', 'e', 'w'};
  ASSERT_EQ(files.Write(file, bytes, written), 0);
  files.Discard(file);
  EXPECT_EQ(Entries(), std::vector<std::string>{kTarget});
  EXPECT_EQ(Contents(kTarget), kEarlier);
}

TEST_F(PosixFileSystemTest, SavingTwiceReplacesTheFile) {
  ASSERT_EQ(SaveApplication('x').exitCode, 0);
  ASSERT_EQ(SaveApplication('y').exitCode, 0);
  EXPECT_EQ(Entries(), std::vector<std::string>{kTarget});
  const std::string saved = Contents(kTarget);
  ASSERT_EQ(saved.size(), kSavedFileSize);
  EXPECT_EQ(saved.substr(0, 81), std::string(79, 'y') + "\r\n");
}

TEST_F(PosixFileSystemTest, TheAbbreviationNamesAFileInTheCurrentDirectory) {
  struct Case {
    std::uint8_t first, second;
    std::string name;
  };
  const Case cases[] = {{'A', '/', "A_-ANSi.APP"}, {249, 249, "\u2219\u2219-ANSi.APP"}, {'.', '.', "..-ANSi.APP"}};
  for (const Case& c : cases) {
    ASSERT_EQ(SaveApplication('x', c.first, c.second).exitCode, 0) << c.name;
    EXPECT_EQ(fs::file_size(c.name), kSavedFileSize) << c.name;
    fs::remove(c.name);
  }
  EXPECT_TRUE(Entries().empty());
}

// A read-only file is refused by its permission bits, so this holds when run as root too.
TEST_F(PosixFileSystemTest, AReadOnlyTargetOrADirectoryGives5AndStaysAsItIs) {
  WriteFile(kTarget, kEarlier);
  fs::permissions(kTarget, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  SaveResult readOnly = SaveApplication('x');
  EXPECT_EQ(readOnly.exitCode, 5);
  EXPECT_EQ(readOnly.report, "Runtime error 005 at 0001:0042.\r\n");
  EXPECT_EQ(Contents(kTarget), kEarlier);
  EXPECT_EQ(Entries(), std::vector<std::string>{kTarget});

  fs::remove(kTarget);
  fs::create_directory(kTarget);
  SaveResult directory = SaveApplication('x');
  EXPECT_EQ(directory.exitCode, 5);
  EXPECT_EQ(directory.report, "Runtime error 005 at 0001:0042.\r\n");
  EXPECT_TRUE(fs::is_directory(kTarget));
  EXPECT_EQ(Entries(), std::vector<std::string>{kTarget});
}

TEST_F(PosixFileSystemTest, ASymbolicLinkAtTheTargetIsReplacedNotFollowed) {
  WriteFile("elsewhere", kEarlier);
  fs::create_symlink("elsewhere", kTarget);
  ASSERT_EQ(SaveApplication('x').exitCode, 0);
  EXPECT_FALSE(fs::is_symlink(kTarget));
  EXPECT_EQ(fs::file_size(kTarget), kSavedFileSize);
  EXPECT_EQ(Contents("elsewhere"), kEarlier);
}

// Runs `body` in a child, so this process keeps its limits, its user and its signal
// handlers; the child's wait status, or none when it had to be stopped.
std::optional<int> RunInChild(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(body());
  const auto deadline = std::chrono::steady_clock::now() + kChildTimeLimit;
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return std::nullopt;
    }
    std::this_thread::sleep_for(kChildPollInterval);
  }
  return status;
}

// Saves in a child after `prepare` has changed its limits or its user; the child's exit
// code, or -1 when it died or had to be stopped.
int SaveInChild(const std::function<bool()>& prepare) {
  const std::optional<int> status = RunInChild([&] { return prepare() ? SaveApplication('x').exitCode : 1; });
  return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

// Root gives up its own groups too, so the child can do only what that user may.
bool Become(User user) {
  if (user.uid == kRoot.uid) return true;
  const std::size_t groupCount = user.alsoIn ? 1 : 0;
  return ::setgroups(groupCount, user.alsoIn ? &*user.alsoIn : nullptr) == 0 && ::setgid(user.gid) == 0 &&
         ::setuid(user.uid) == 0;
}

int SaveAs(User user) {
  return SaveInChild([user] { return Become(user); });
}

// The child leaves SIGXFSZ as it finds it: the file output must not die of it.
int SaveWithFileSizeLimit(rlim_t limit) {
  return SaveInChild([limit] {
    const rlimit fileSize{limit, limit};
    return ::setrlimit(RLIMIT_FSIZE, &fileSize) == 0;
  });
}

TEST_F(PosixFileSystemTest, AFullDiskGives101AndKeepsTheEarlierFile) {
  struct Case {
    const char* what;
    rlim_t limit;
  };
  // clang-format off
  const Case cases[] = {
      {"full before the first byte", 0},
      {"full while the 25 lines are written", 1000},
      {"full exactly after the 25 lines", 2025},
      {"full only when the signature line is written at close", 2040},
  };
  // clang-format on
  for (const Case& c : cases) {
    WriteFile(kTarget, kEarlier);
    EXPECT_EQ(SaveWithFileSizeLimit(c.limit), 101) << c.what;
    EXPECT_EQ(Contents(kTarget), kEarlier) << c.what;
    EXPECT_EQ(Entries(), std::vector<std::string>{kTarget}) << c.what << ": a partial file was left";
  }
}

// Renaming over it would be allowed by the directory, but the user could not have
// written the file itself, so it is not replaced behind its owner's back.
TEST_F(PosixFileSystemTest, AFileThisUserMayNotWriteGives5AndStaysAsItIs) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to save as another user";
  WriteFile(kTarget, kEarlier);
  fs::permissions(".", fs::perms::all);
  EXPECT_EQ(SaveAs(kNobody), 5);
  EXPECT_EQ(Contents(kTarget), kEarlier);
  EXPECT_EQ(Entries(), std::vector<std::string>{kTarget});
}

// How a save found the earlier file and what it left at the name.
enum class Outcome { Replaced, WrittenInPlace, Refused };

struct IdentityCase {
  const char* what;
  mode_t directoryMode;  // the test directory belongs to root
  User fileOwner;
  mode_t fileMode;
  bool secondLink;
  User saver;
  int exitCode;
  Outcome outcome;
  uid_t ownerAfter;  // the group always stays the earlier file's
};

// Puts the earlier file in place as the case describes and returns what it was.
struct stat PrepareEarlierFile(const IdentityCase& c) {
  std::ofstream(kTarget, std::ios::binary) << kEarlier;
  EXPECT_EQ(::chown(kTarget, c.fileOwner.uid, c.fileOwner.gid), 0);
  EXPECT_EQ(::chmod(kTarget, c.fileMode), 0);
  if (c.secondLink) fs::create_hard_link(kTarget, kSecondLink);
  EXPECT_EQ(::chmod(".", c.directoryMode), 0);
  struct stat status {};
  EXPECT_EQ(::lstat(kTarget, &status), 0);
  return status;
}

// The saved file keeps the earlier one's permissions but for the set-id bits, its owner,
// and its group where the saver may set it; where it cannot be replaced but can be
// written, has other links or belongs to another user whom only root could give the new
// file, it is written in place. Each case is saved by the file's owner or by another user.
TEST_F(PosixFileSystemTest, TheSavedFileKeepsTheEarlierFilesIdentity) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make the files of other users";
  using enum Outcome;
  // clang-format off
  const IdentityCase cases[] = {
      {"a private file, saved by its owner",                0777,  kNobody,    0600, false, kNobody, 0, Replaced, kNobody.uid},
      {"another user's private file, saved by root",        0755,  kOtherUser, 0600, false, kRoot,   0, Replaced, kOtherUser.uid},
      // Only root may give a file away: another user's file is written in place, so that
      // it stays theirs, even where its directory would let the saver replace it.
      {"another user's file, saved by a member of its group",
                                                            0777,  kOtherUser, 0660, false, kNobodyInOthersGroup, 0, WrittenInPlace, kOtherUser.uid},
      {"another user's file in a directory the saver may write",
                                                            0777,  kOtherUser, 0666, false, kNobody, 0, WrittenInPlace, kOtherUser.uid},
      {"a file in a directory its owner may not write",     0755,  kNobody,    0640, false, kNobody, 0, WrittenInPlace, kNobody.uid},
      {"another user's file in a directory the saver may not write",
                                                            0755,  kOtherUser, 0666, false, kNobody, 0, WrittenInPlace, kOtherUser.uid},
      {"a file in a sticky directory, saved by its owner",  01777, kNobody,    0604, false, kNobody, 0, Replaced, kNobody.uid},
      {"another user's file in a sticky directory",         01777, kOtherUser, 0666, false, kNobody, 0, WrittenInPlace, kOtherUser.uid},
      {"a file with a second link, saved by its owner",     0777,  kNobody,    0644, true,  kNobody, 0, WrittenInPlace, kNobody.uid},
      {"another user's file with a second link",            0777,  kOtherUser, 0666, true,  kNobody, 0, WrittenInPlace, kOtherUser.uid},
      {"another user's file with a second link, saved by root",
                                                            0755,  kOtherUser, 0600, true,  kRoot,   0, WrittenInPlace, kOtherUser.uid},
      {"another user's file the saver may not write",       0777,  kOtherUser, 0644, false, kNobody, 5, Refused, kOtherUser.uid},
      {"a read-only file in a directory its owner may not write",
                                                            0755,  kNobody,    0444, false, kNobody, 5, Refused, kNobody.uid},
      // A saved file never keeps a set-id bit, however it is saved.
      {"a set-user-ID file, saved by its owner",            0777,  kNobody,    04755, false, kNobody, 0, Replaced, kNobody.uid},
      {"another user's set-id file, saved by root",         0755,  kOtherUser, 06755, false, kRoot,   0, Replaced, kOtherUser.uid},
      {"another user's set-group-ID file with a second link, saved by root",
                                                            0755,  kOtherUser, 02755, true,  kRoot,   0, WrittenInPlace, kOtherUser.uid},
      {"another user's set-user-ID file with a second link",
                                                            0777,  kOtherUser, 04777, true,  kNobody, 0, WrittenInPlace, kOtherUser.uid},
  };
  // clang-format on
  for (const IdentityCase& c : cases) {
    SCOPED_TRACE(c.what);
    const struct stat before = PrepareEarlierFile(c);
    const std::vector<std::string> names = Entries();
    EXPECT_EQ(SaveAs(c.saver), c.exitCode);
    EXPECT_EQ(Entries(), names) << "a temporary file was left";
    struct stat after {};
    ASSERT_EQ(::lstat(kTarget, &after), 0);
    EXPECT_EQ(after.st_mode & 07777, c.outcome == Refused ? c.fileMode : c.fileMode & ~mode_t{S_ISUID | S_ISGID});
    EXPECT_EQ(after.st_uid, c.ownerAfter);
    EXPECT_EQ(after.st_gid, c.fileOwner.gid);
    EXPECT_EQ(after.st_ino == before.st_ino, c.outcome != Replaced);
    if (c.outcome == Refused) {
      EXPECT_EQ(Contents(kTarget), kEarlier);
    } else {
      EXPECT_EQ(fs::file_size(kTarget), kSavedFileSize);
      if (c.secondLink) {
        EXPECT_EQ(Contents(kSecondLink), Contents(kTarget)) << "the other link kept the old contents";
      }
    }
    ASSERT_EQ(::chmod(".", 0700), 0);
    for (const std::string& name : names) fs::remove(name);
  }
}

// The same promises for a user saving their own file, as whoever runs the tests: with
// root or without, a private file stays private and a linked file is written in place.
// A directory that refuses new files stops only a user who is not root.
TEST_F(PosixFileSystemTest, AUsersOwnFileKeepsItsModeAndItsLinks) {
  struct OwnCase {
    const char* what;
    mode_t directoryMode;
    mode_t fileMode;
    bool secondLink;
    bool writtenInPlace;
  };
  const bool root = ::geteuid() == 0;
  // clang-format off
  const OwnCase cases[] = {
      {"a private file",                               0700, 0600, false, false},
      {"a file with a second link",                    0700, 0640, true,  true},
      {"a file in a directory that takes no new file", 0500, 0644, false, !root},
  };
  // clang-format on
  for (const OwnCase& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(kTarget, kEarlier);
    ASSERT_EQ(::chmod(kTarget, c.fileMode), 0);
    if (c.secondLink) fs::create_hard_link(kTarget, kSecondLink);
    const std::vector<std::string> names = Entries();
    ASSERT_EQ(::chmod(".", c.directoryMode), 0);
    struct stat before {};
    ASSERT_EQ(::lstat(kTarget, &before), 0);
    EXPECT_EQ(SaveApplication('x').exitCode, 0);
    ASSERT_EQ(::chmod(".", 0700), 0);
    EXPECT_EQ(Entries(), names) << "a temporary file was left";
    struct stat after {};
    ASSERT_EQ(::lstat(kTarget, &after), 0);
    EXPECT_EQ(after.st_mode & 07777, c.fileMode);
    EXPECT_EQ(after.st_ino == before.st_ino, c.writtenInPlace);
    EXPECT_EQ(fs::file_size(kTarget), kSavedFileSize);
    if (c.secondLink) {
      EXPECT_EQ(Contents(kSecondLink), Contents(kTarget)) << "the other link kept the old contents";
    }
    for (const std::string& name : names) fs::remove(name);
  }
}

// Where the directory takes no new file, a symbolic link or a free name is not written
// through: the save is refused and everything stays as it was.
TEST_F(PosixFileSystemTest, ADirectoryTheSaverMayNotWriteNeverHasALinkFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to save as another user";
  WriteFile(kLinkedFile, kEarlier);
  ASSERT_EQ(::chmod(kLinkedFile, 0666), 0);
  fs::create_symlink(kLinkedFile, kTarget);
  ASSERT_EQ(::chmod(".", 0755), 0);
  EXPECT_EQ(SaveAs(kNobody), 5);
  EXPECT_TRUE(fs::is_symlink(kTarget));
  EXPECT_EQ(Contents(kLinkedFile), kEarlier);
  EXPECT_EQ(Entries(), (std::vector<std::string>{kTarget, kLinkedFile}));

  fs::remove(kTarget);
  EXPECT_EQ(SaveAs(kNobody), 5);
  EXPECT_EQ(Entries(), std::vector<std::string>{kLinkedFile});
}

// Written in place, a file cannot be kept through a failure: it holds what the disk took,
// at every link, and no other file is left.
TEST_F(PosixFileSystemTest, AFullDiskWhileWritingInPlaceGives101AndLeavesNoOtherFile) {
  WriteFile(kTarget, kEarlier);
  fs::create_hard_link(kTarget, kSecondLink);
  EXPECT_EQ(SaveWithFileSizeLimit(1000), 101);
  EXPECT_EQ(Entries(), (std::vector<std::string>{kTarget, kSecondLink}));
  EXPECT_EQ(Contents(kSecondLink), Contents(kTarget));
}

// A signal that ends the process in the middle of a save, a fault or one sent from outside:
// the signal recorder's handler removes the temporary file, the earlier file stays, and the
// process still dies of it.
TEST_F(PosixFileSystemTest, AFatalSignalDuringASaveLeavesNoTemporaryFile) {
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGXCPU, SIGUSR1, SIGALRM, SIGIO}) {
    SCOPED_TRACE(strsignal(signal));
    WriteFile(kTarget, kEarlier);
    const std::optional<int> status = RunInChild([signal] {
      const rlimit noCoreFile{0, 0};
      ::setrlimit(RLIMIT_CORE, &noCoreFile);
      console::posix::SignalRecorder signals;
      if (signals.Install() != 0) return 2;
      DyingHost host(signal);
      SaveOn(host, 'x');
      return 3;
    });
    ASSERT_TRUE(status.has_value());
    ASSERT_TRUE(WIFSIGNALED(*status)) << "exit status " << WEXITSTATUS(*status);
    EXPECT_EQ(WTERMSIG(*status), signal);
    EXPECT_EQ(Entries(), std::vector<std::string>{kTarget});
    EXPECT_EQ(Contents(kTarget), kEarlier);
  }
}

}  // namespace
